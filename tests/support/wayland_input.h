// The user at a Wayland test desktop: the pointer and the keyboard, driven through the
// compositor's virtual devices by the tests' own client (wayland_input_driver), one command at
// a time, each returning once the compositor has taken it in.
//
//   e2e::WaylandInput user(session);
//   user.MovePointer(150, 100);  // logical pixels of the desktop
//   user.Click();
//   user.Type("Shift+Tab");
#pragma once

#include <sys/types.h>

#include <string>

#include "wayland_session.h"

namespace e2e {

class WaylandInput {
 public:
  explicit WaylandInput(const WaylandSession& session);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  void MovePointer(int x, int y);
  // The left button; the only one the programs take.
  void Press();
  void Release();
  void Click();
  // Presses and releases keys named as key symbols, "Shift+Tab" and "Alt+F4" holding the first.
  void Type(const std::string& keys);
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);

 private:
  // Sends one command and waits for its answer; throws with the driver's error.
  void Command(const std::string& line);

  pid_t driver_ = -1;
  int to_ = -1, from_ = -1;
  std::string pending_;
};

}  // namespace e2e
