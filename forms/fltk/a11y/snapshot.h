// The program as a screen reader is shown it (tree.h), read from the layer and the FLTK windows.
#pragma once

#include "tree.h"

namespace forms {
class TButton;
}

namespace forms::fltk::a11y {

// Every window of the application, hidden ones too (a screen reader sees them as not showing),
// with its buttons. The shapes are left out: the one window that has them (the traffic light) is
// never shown. A shown one would need a node for each shape, a filled figure with its colour in
// the name or description (a screen reader cannot see the light), and a name change whenever the
// brush's colour changes.
Tree Snapshot();

// The button with that id, if it still exists.
TButton* FindButton(NodeId id);

}  // namespace forms::fltk::a11y
