// Screen readers on X11 (linux/a11y/session.h): the accessibility bus named on the root window,
// the module's socket in FLTK's loop, and the windows where FLTK has them.
//
// Without assistive technology it costs one question to the X server: the accessibility bus's
// launcher names the bus on the root window (AT_SPI_BUS), and only when it does (or when a session
// bus is there to ask for one already running) is the module loaded.
#pragma once

#include <memory>

namespace forms::fltk::a11y {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace forms::fltk::a11y
