// The desktop's colours in FLTK's terms.
#pragma once

#include <FL/Enumerations.H>

#include "classic_button.h"
#include "core/platform.h"

namespace forms::fltk {

Fl_Color ToFl(Rgb c);

// The colours of a push button in the desktop's scheme.
ButtonColors ButtonColorsOf(const Backend& desk);

// FLTK's grey ramp put through the face colour, as Fl::background does it: each channel
// follows a power curve from black through the face (at FL_GRAY) to white, and the bevels are
// drawn from the ramp.
void ShadeGreysFrom(Rgb face);

}  // namespace forms::fltk
