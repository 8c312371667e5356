/*
 * Makes text fit to show by walking it one decoded character at a time. Both functions share the
 * test for hidden characters, but one escapes what it finds and the other substitutes it.
 */
#include "shown_text.h"

#include <cstdio>

#include "utf8.h"

namespace forms {

namespace {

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
    // A byte that does not decode is consumed alone, so the loop always advances and decoding
    // resumes at the next byte.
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
      // One mark per undecodable byte, so two stray bytes give two.
      out += "\xEF\xBF\xBD";
    }
    name.remove_prefix(length);
  }
  return out;
}

}  // namespace forms
