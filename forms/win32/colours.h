// The desktop's colours in GDI's terms.
#pragma once

#include <windows.h>

#include "core/types.h"

namespace forms::win32 {

inline COLORREF ToColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

}  // namespace forms::win32
