// Resources compiled into the program (layouts, the icon) for backends without a native
// resource section. The build turns each resource file into a source that registers it here.
#pragma once

#include <optional>
#include <string_view>

namespace forms {

struct EmbeddedResource {
  EmbeddedResource(std::string_view name, std::string_view data);
};

std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

}  // namespace forms
