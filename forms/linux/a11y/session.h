// The program's side of accessibility on either Linux desktop: while a Session lives, a screen
// reader on the desktop's accessibility bus sees the program's windows and buttons, hears of
// their changes and can press the buttons.
//
// Without assistive technology it costs next to nothing: the module that speaks to the bus
// (tree.h) is loaded only when the desktop names the bus (X's root window does, through the
// backend) or when a session bus is there to ask for one whose launcher runs. The module's socket
// joins the backend's loop; the program is described to it only when the loop is about to sleep,
// so an idle program stays asleep.
#pragma once

#include <memory>
#include <string>

#include "snapshot.h"

namespace forms::a11y {

// What the backend's loop does for the session.
class Loop {
 public:
  virtual ~Loop() = default;
  // The socket to watch (-1: none), for reading, and for writing too while write is set; when it
  // is ready the loop calls Session::Ready.
  virtual void WatchSocket(int socket, bool write) = 0;
  // Session::Ready once more at the loop's next turn, after the desktop's events and the timers
  // (or not, if asked again with false).
  virtual void ReadyAgain(bool wanted) = 0;
};

class Link;

class Session {
 public:
  // busAddress: the accessibility bus the desktop names, or empty; windows: how the backend
  // tells where its windows are.
  Session(Loop& loop, const std::string& busAddress, const WindowState& windows);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Whether the module is loaded and connected (or connecting).
  bool Active() const { return link_ != nullptr; }
  // The socket is ready, or ReadyAgain came due: the module handles what arrived and sends what
  // waits, then the presses it was asked for run.
  void Ready();
  // The loop is about to sleep: what changed is announced.
  void AboutToSleep();

 private:
  std::unique_ptr<Link> link_;
};

}  // namespace forms::a11y
