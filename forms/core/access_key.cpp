#include "access_key.h"

#include <algorithm>

namespace forms {

namespace {

// The length of the UTF-8 character that starts with byte lead (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

MarkedCaption ResolveAccessKey(const std::string& caption) {
  MarkedCaption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&' || i + 1 == caption.size()) {
      out.text += caption[i];
      continue;
    }
    ++i;
    if (caption[i] == '&') {
      out.text += '&';
      continue;
    }
    const std::size_t n = std::min(CharLength(static_cast<unsigned char>(caption[i])), caption.size() - i);
    const std::string marked = caption.substr(i, n);
    if (out.key.empty()) out.key = marked;
    out.text += marked;
    i += n - 1;
  }
  return out;
}

}  // namespace forms
