// Text is UTF-8 in the layer and UTF-16 at every call into the system.
#pragma once

#include <string>
#include <string_view>

namespace forms::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace forms::win32
