// The program's side of accessibility on the Linux desktop: while a Session lives, a screen reader
// on the desktop's accessibility bus sees the program's windows and buttons, hears of their
// changes and can press the buttons.
//
// Without assistive technology it costs one question to the X server: the accessibility bus's
// launcher names the bus on the root window (AT_SPI_BUS), and only when it does (or when a session
// bus is there to ask for one already running) is the module that speaks to the bus loaded
// (tree.h). The module's socket joins FLTK's loop; the program is described to it only when the
// loop is about to sleep, so an idle program stays asleep.
#pragma once

namespace forms::fltk::a11y {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

}  // namespace forms::fltk::a11y
