// The program's icon on its windows.
#pragma once

#include <string_view>

namespace forms::fltk {

// Every window shown from now on carries this XPM picture (written as C source) as its icon.
void UseIcon(std::string_view xpm);

}  // namespace forms::fltk
