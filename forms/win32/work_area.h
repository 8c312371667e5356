// The work area on Windows: the part of a monitor where windows may stand, the task bar and
// docked bars left out.
#pragma once

#include <windows.h>

#include "core/types.h"

namespace forms::win32 {

// The work area of the monitor the rectangle lies on (the one with most of it), else of the
// nearest monitor.
TRect WorkAreaAround(const TRect& place);

}  // namespace forms::win32
