// The screen density the desktop asks for.
#pragma once

#include "core/types.h"

namespace forms::fltk {

// Xft.dpi from the X server's resources when it is set to something sensible, else 96; never
// below 96. The programs' layouts are drawn for at least 96 pixels per inch, and their handlers
// place controls in the layouts' pixels (Tumbrik's grid of cells): a layout shrunk below that
// would put the jumping button on "Выход" and cells outside the window. The classic platform
// never reports less either.
Integer DesktopPixelsPerInch();

}  // namespace forms::fltk
