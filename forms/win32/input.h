// What a mouse message carries, in the layer's terms.
#pragma once

#include <windows.h>

#include "core/types.h"

namespace forms::win32 {

// The modifier keys and mouse buttons held, from a mouse message's key flags.
TShiftState ShiftFromKeys(WPARAM keys);
// The modifier keys held, for a key message being handled.
TShiftState KeyShift();
// The pointer's place in a mouse message, in client coordinates.
POINT PointFromParam(LPARAM lp);

}  // namespace forms::win32
