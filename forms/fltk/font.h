// The faces and sizes captions are drawn in.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "core/form.h"

namespace forms::fltk {

// True when fontconfig lists at least one font. Otherwise writes one line to stderr, starting
// with title, that says what is missing and what to install or set (or that the process may
// open no more files, which fontconfig reports as a configuration it cannot open), and returns
// false: FLTK would end the program itself at the first caption with a message of its own. When
// no font has Cyrillic letters, the captions would be blank: a line says so, and true is
// returned.
bool FontsInstalled(const std::string& title);

// The classic interface font is narrow: the condensed sans face, as FL_HELVETICA, fits captions
// in the buttons that were sized for it (fontconfig falls back to the plain face where it is
// missing).
void UseInterfaceFaces();
// FLTK sizes are pixel heights of the characters, as a negative layout height is; a positive
// one counts the cell with its leading, about a fifth more.
Fl_Fontsize FontSize(const TFont& font);

}  // namespace forms::fltk
