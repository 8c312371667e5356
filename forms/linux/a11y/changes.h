// What a screen reader is told when the program changes: the events of the accessibility bus
// that lead from one Tree to the next, in the order a toolkit would send them.
#pragma once

#include <string>
#include <vector>

#include "tree.h"

namespace forms::a11y {

struct Event {
  enum class Data { None, Text, Box, Child };
  NodeId source = 0;  // 0: the application
  std::string kind;    // the bus interface's last part: "Object", "Window" or "Focus"
  std::string member;  // "StateChanged", "PropertyChange", "BoundsChanged", "ChildrenChanged"...
  std::string detail;  // the state's name, the property's, "add" or "remove"
  int detail1 = 0;     // a state set (1) or cleared (0); a child's index
  Data data = Data::None;
  std::string text;    // Data::Text: the new name
  Box box;             // Data::Box: the new extents
  NodeId child = 0;    // Data::Child: the window added or removed
  bool operator==(const Event&) const = default;
};

// The events that announce the change from before to after. Windows are matched by id, and so
// are buttons within their window. A window that appears or goes is announced as a child added to
// or removed from the application; a window shown or hidden as created or destroyed; the focus
// leaves one button before it reaches another.
std::vector<Event> Changes(const Tree& before, const Tree& after);

// The tree with no window showing or active and no button showing or holding the focus: what a
// reader knew before the program's windows were announced, and what it is told as the program
// ends.
Tree Hidden(Tree tree);

// The event's type as the registry lists what readers asked for ("Object:StateChanged:Focused",
// "Window:Create:", "Focus:Focus:").
std::string EventType(const Event& event);

// Whether a reader that asked for listened ("Object:StateChanged:", "Window::", "Focus::" or ""
// for everything) wants an event of that type: each part it names must be the event's.
bool Wanted(const std::string& listened, const std::string& type);

}  // namespace forms::a11y
