/*
 * Maps names to views of data that the table neither copies nor owns.
 */
#include "resources.h"

#include <map>
#include <string>

namespace forms {

namespace {
std::map<std::string, std::string_view, std::less<>>& Table() {
  // Built on first use, so static objects elsewhere can register in whatever order they are
  // initialized.
  static std::map<std::string, std::string_view, std::less<>> table;
  return table;
}
}  // namespace

EmbeddedResource::EmbeddedResource(std::string_view name, std::string_view data) {
  Table()[std::string(name)] = data;
}

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
  const auto it = Table().find(name);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}

}  // namespace forms
