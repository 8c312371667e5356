#include "icon.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Window.H>

namespace forms::fltk {

namespace {

const char* const* programIcon = nullptr;

}  // namespace

ProgramIcon::ProgramIcon(const char* const* xpm) { programIcon = xpm; }

void UseProgramIcon() {
  if (!programIcon) return;
  const Fl_Pixmap pixmap(programIcon);
  if (pixmap.w() > 0) {
    const Fl_RGB_Image icon(&pixmap, FL_GRAY);
    Fl_Window::default_icon(&icon);  // copied by FLTK
  }
}

}  // namespace forms::fltk
