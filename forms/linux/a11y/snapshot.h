// The program as a screen reader is shown it (tree.h), read from the layer, with where its windows
// are as the backend knows it.
#pragma once

#include <functional>

#include "tree.h"

namespace forms {
class TButton;
class TForm;
}  // namespace forms

namespace forms::a11y {

// A window as the backend has it: its client area on the screen, whether it is shown, and whether
// it holds the keyboard.
struct NativeWindow {
  Box client;
  bool showing = false, active = false;
};
using WindowState = std::function<NativeWindow(const TForm&)>;

// Every window of the application, hidden ones too (a screen reader sees them as not showing),
// with its buttons. The shapes are left out: the one window that has them (the traffic light) is
// never shown. A shown one would need a node for each shape, a filled figure with its colour in
// the name or description (a screen reader cannot see the light), and a name change whenever the
// brush's colour changes.
Tree Snapshot(const WindowState& windows);

// The button with that id, if it still exists.
TButton* FindButton(NodeId id);

}  // namespace forms::a11y
