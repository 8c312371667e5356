#include "access_key.h"

#include "utf8.h"

namespace forms {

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
    // The marked letter whole; a byte that starts no character is marked alone.
    const auto decoded = DecodeUtf8(std::string_view(caption).substr(i));
    const std::size_t n = decoded ? decoded->length : 1;
    const std::string marked = caption.substr(i, n);
    if (out.key.empty()) out.key = marked;
    out.text += marked;
    i += n - 1;
  }
  return out;
}

}  // namespace forms
