// The modifier keys and mouse buttons held, in the layer's terms.
#pragma once

#include "core/types.h"

namespace forms::fltk {

// From an X event's state.
TShiftState ShiftFromX(unsigned state);
// From the event FLTK is delivering.
TShiftState ShiftState();

}  // namespace forms::fltk
