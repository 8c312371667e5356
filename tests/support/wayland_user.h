// A user at one window of the Wayland test desktop, for the plays of scenarios.h: pictures of
// the window's client area in its logical pixels, the pointer placed in them, the keyboard.
#pragma once

#include "scenarios.h"
#include "wayland_input.h"
#include "wayland_session.h"

namespace e2e {

class WaylandWindowUser : public WindowUser {
 public:
  // `clientTop`: how far below the window's geometry the client area starts (the height of a
  // title bar the program draws itself; 0 under sway's own).
  WaylandWindowUser(const WaylandSession& session, WaylandInput& input, const WaylandWindow& window,
                    int clientTop = 0)
      : session_(session), input_(input), window_(window), clientTop_(clientTop) {}

  // At output scale s, one pixel of each s x s block: a crisp drawing loses nothing by it.
  // sway draws the pointer into the pictures it gives (a headless output has no cursor plane):
  // the pointer is moved off the window first, to the desktop's corner, when it is on it.
  Picture Look() override;
  // The client area at the output's own pixels, placed at (0, 0).
  Picture LookClosely();
  void PointAt(int x, int y) override;
  void Click() override { input_.Click(); }
  bool Focus() override;
  void Type(const std::string& keys) override;
  // The client area on the desktop now (sway may still be placing the window).
  Rect Client();
  const WaylandWindow& Window() const { return window_; }

 private:
  const WaylandSession& session_;
  WaylandInput& input_;
  WaylandWindow window_;
  int clientTop_;
  bool pointerOnWindow_ = false;
};

}  // namespace e2e
