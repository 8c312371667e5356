#include "shown_text.h"

#include <cstdio>
#include <optional>

namespace forms {

namespace {

struct Decoded {
  char32_t c;
  std::size_t length;
};

// The UTF-8 character at the start of text; empty for a byte that starts none (overlong forms,
// surrogates and values past U+10FFFF included).
std::optional<Decoded> DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Decoded{c, length};
}

std::string Code(const char* format, unsigned value) {
  char code[12];
  std::snprintf(code, sizeof code, format, value);
  return code;
}

}  // namespace

bool IsHiddenControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

std::string QuotedForMessage(std::string_view value) {
  std::string out = "\"";
  while (!value.empty()) {
    const std::optional<Decoded> d = DecodeUtf8(value);
    const std::size_t length = d ? d->length : 1;
    if (!d) {
      out += Code("\\x%02x", static_cast<unsigned char>(value[0]));
    } else if (d->c == '"' || d->c == '\\') {
      out += '\\';
      out += static_cast<char>(d->c);
    } else if (d->c == '\n') {
      out += "\\n";
    } else if (d->c == '\t') {
      out += "\\t";
    } else if (IsHiddenControl(d->c)) {
      out += d->c < 0x80 ? Code("\\x%02x", d->c) : Code("\\u%04x", d->c);
    } else {
      out.append(value.substr(0, length));
    }
    value.remove_prefix(length);
  }
  return out + '"';
}

std::string NameForMessage(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const std::optional<Decoded> d = DecodeUtf8(name);
    const std::size_t length = d ? d->length : 1;
    if (d && !IsHiddenControl(d->c)) {
      out.append(name.substr(0, length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    name.remove_prefix(length);
  }
  return out;
}

}  // namespace forms
