// The program's icon, from its resources.
#pragma once

#include <windows.h>

namespace forms::win32 {

struct Icons {
  HICON icon = nullptr;
  HICON smallIcon = nullptr;  // to be destroyed by the caller when not null
};

// MAINICON at the system's two sizes; the system's application icon when the program has none.
Icons LoadMainIcons(HINSTANCE instance);

}  // namespace forms::win32
