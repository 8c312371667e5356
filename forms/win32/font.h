// The font a window's buttons are drawn in.
#pragma once

#include <windows.h>

#include "core/form.h"

namespace forms::win32 {

HFONT MakeFont(const TFont& font);

}  // namespace forms::win32
