// Text from outside the program (an environment variable, the name of the program's file) as a
// message or a window's class shows it: on one line, and with nothing a terminal would take as a
// command or that would turn the line's direction around.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// The characters that never reach a message raw: the C0 and C1 controls and DEL, the Unicode
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the
// line and paragraph separators (U+2028, U+2029).
bool IsHiddenControl(char32_t c);

// The value in double quotes, with the quote and the backslash escaped by a backslash, newline
// and tab as \n and \t, every other hidden control as \xHH (below U+0080) or \uXXXX, and each
// byte that is not part of a UTF-8 character as \xHH.
std::string QuotedForMessage(std::string_view value);

// The name with each hidden control, and each byte that is not part of a UTF-8 character,
// replaced by U+FFFD (the replacement character).
std::string NameForMessage(std::string_view name);

}  // namespace forms
