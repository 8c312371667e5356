// The program's icon on its windows.
#pragma once

namespace forms::fltk {

// Names the program's icon: its MAINICON.xpm, compiled in as the C array an XPM picture is (the
// build makes a source of it that defines one of these).
class ProgramIcon {
 public:
  explicit ProgramIcon(const char* const* xpm);
};

// Every window shown from now on carries the program's icon, when it has one, as FLTK reads the
// picture.
void UseProgramIcon();

}  // namespace forms::fltk
