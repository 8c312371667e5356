// The faces and sizes captions are drawn in.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "core/form.h"
#include "linux/fonts.h"

namespace forms::fltk {

// The classic interface font is narrow: the condensed sans face fits captions in the buttons
// that were sized for it (fontconfig falls back to the plain face where it is missing).
void UseInterfaceFaces();

Fl_Font FontFace(const TFont& font);
// FLTK sizes are pixel heights of the characters, as a negative layout height is; a positive
// one counts the cell with its leading, about a fifth more.
Fl_Fontsize FontSize(const TFont& font);

}  // namespace forms::fltk
