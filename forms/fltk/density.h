// The screen density the desktop asks for.
#pragma once

#include "core/types.h"

namespace forms::fltk {

// Xft.dpi from the X server's resources when it is set to something sensible, else 96. (The
// layer lays windows out at no less than 96: LayoutDensity.)
Integer DesktopPixelsPerInch();

}  // namespace forms::fltk
