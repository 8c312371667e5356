/*
 * Two snapshots of the program's windows and buttons are compared by node id, and each difference
 * becomes an Event. Changes drives this: it reports the focus leaving, then windows gone, then
 * windows changed or new, and the focus arriving last, with the small builders above it filling in
 * the events. Nothing is remembered between calls, so the caller keeps the earlier Tree. Hidden
 * supplies a Tree to compare with at start and end, while EventType and Wanted match an event's
 * name against what a reader asked for.
 */
#include "changes.h"

#include <algorithm>
#include <string_view>

namespace forms::a11y {

namespace {

// A linear search that gives null when the id is absent. The pointer leads into the vector passed
// in, so it holds only while that vector is unchanged.
template <class Node>
const Node* FindNode(const std::vector<Node>& nodes, NodeId id) {
  const auto it = std::find_if(nodes.begin(), nodes.end(), [id](const Node& n) { return n.id == id; });
  return it == nodes.end() ? nullptr : &*it;
}

Event State(NodeId source, const char* state, bool set) {
  Event e;
  e.source = source;
  e.kind = "Object";
  e.member = "StateChanged";
  e.detail = state;
  e.detail1 = set ? 1 : 0;
  return e;
}

Event Simple(NodeId source, const char* kind, const char* member) {
  Event e;
  e.source = source;
  e.kind = kind;
  e.member = member;
  return e;
}

Event Renamed(NodeId source, const std::string& name) {
  Event e = Simple(source, "Object", "PropertyChange");
  e.detail = "accessible-name";
  e.data = Event::Data::Text;
  e.text = name;
  return e;
}

Event Moved(NodeId source, const Box& box) {
  Event e = Simple(source, "Object", "BoundsChanged");
  e.data = Event::Data::Box;
  e.box = box;
  return e;
}

// The source is 0, the application, because windows are its children; the window itself travels as
// the event's data.
Event Child(const char* change, int index, NodeId window) {
  Event e = Simple(0, "Object", "ChildrenChanged");
  e.detail = change;
  e.detail1 = index;
  e.data = Event::Data::Child;
  e.child = window;
  return e;
}

// Every change but the focus, which is announced once for the whole tree.
void ButtonChanges(const ButtonNode& b, const ButtonNode& a, std::vector<Event>& out) {
  if (b.name != a.name) out.push_back(Renamed(a.id, a.name));
  if (b.extents != a.extents) out.push_back(Moved(a.id, a.extents));
  if (b.visible != a.visible) out.push_back(State(a.id, "visible", a.visible));
  if (b.showing != a.showing) out.push_back(State(a.id, "showing", a.showing));
  // One flag in the tree stands for two states on the bus, which are sent together so that a
  // reader never sees them disagree.
  if (b.enabled != a.enabled) {
    out.push_back(State(a.id, "enabled", a.enabled));
    out.push_back(State(a.id, "sensitive", a.enabled));
  }
  if (b.focusable != a.focusable) out.push_back(State(a.id, "focusable", a.focusable));
  if (b.isDefault != a.isDefault) out.push_back(State(a.id, "is-default", a.isDefault));
}

// The order matters: a window losing activity says so before its buttons' changes, and one gaining
// it says so after them.
void WindowChanges(const WindowNode& b, const WindowNode& a, std::vector<Event>& out) {
  if (b.name != a.name) out.push_back(Renamed(a.id, a.name));
  if (b.showing != a.showing) {
    out.push_back(Simple(a.id, "Window", a.showing ? "Create" : "Destroy"));
    out.push_back(State(a.id, "visible", a.showing));
    // New extents are announced only for a window showing both before and after. One that moves
    // while hidden, or in the same step as it is shown, sends no BoundsChanged.
    out.push_back(State(a.id, "showing", a.showing));
  } else if (a.showing && b.extents != a.extents) {
    out.push_back(Moved(a.id, a.extents));
  }
  if (b.active && !a.active) {
    out.push_back(State(a.id, "active", false));
    out.push_back(Simple(a.id, "Window", "Deactivate"));
  }
  for (const ButtonNode& button : a.buttons) {
    if (const ButtonNode* old = FindNode(b.buttons, button.id)) ButtonChanges(*old, button, out);
  }
  if (!b.active && a.active) {
    out.push_back(State(a.id, "active", true));
    out.push_back(Simple(a.id, "Window", "Activate"));
  }
}

// 0 means that no button has the focus, so no button may use 0 as its id. The search covers all
// windows, which lets Changes follow the focus from one window to another.
NodeId FocusedButton(const Tree& tree) {
  for (const WindowNode& w : tree.windows) {
    for (const ButtonNode& b : w.buttons) {
      if (b.focused) return b.id;
    }
  }
  return 0;
}

}  // namespace

std::vector<Event> Changes(const Tree& before, const Tree& after) {
  std::vector<Event> out;
  const NodeId focusBefore = FocusedButton(before), focusAfter = FocusedButton(after);
  // The focus leaves first, while the button that had it is still there to say so.
  if (focusBefore && focusBefore != focusAfter) out.push_back(State(focusBefore, "focused", false));

  for (int i = 0; i < static_cast<int>(before.windows.size()); ++i) {
    if (!FindNode(after.windows, before.windows[i].id)) {
      const WindowNode& gone = before.windows[i];
      // A window says it is destroyed before the application drops it as a child. One already
      // hidden sent its Destroy when it was hidden, so it is not repeated.
      if (gone.showing) out.push_back(Simple(gone.id, "Window", "Destroy"));
      out.push_back(Child("remove", i, gone.id));
    }
  }
  for (int i = 0; i < static_cast<int>(after.windows.size()); ++i) {
    const WindowNode& window = after.windows[i];
    if (const WindowNode* old = FindNode(before.windows, window.id)) {
      WindowChanges(*old, window, out);
      continue;
    }
    // The child is added first, so that a reader knows of the window before events arrive from it.
    out.push_back(Child("add", i, window.id));
    if (window.showing) out.push_back(Simple(window.id, "Window", "Create"));
    if (window.active) out.push_back(Simple(window.id, "Window", "Activate"));
  }

  // Left until the windows are announced, so the button's window is known by now. If the focus
  // goes from button 5 to button 7, the list opens with 5 losing "focused" and closes with 7
  // gaining it, followed by its Focus event.
  if (focusAfter && focusAfter != focusBefore) {
    out.push_back(State(focusAfter, "focused", true));
    out.push_back(Simple(focusAfter, "Focus", "Focus"));
  }
  return out;
}

// Works on its own copy. The windows stay in the tree, so comparing it with the real one yields
// Create or Destroy, not children added or removed; names and extents are kept and raise no
// events.
Tree Hidden(Tree tree) {
  for (WindowNode& window : tree.windows) {
    window.showing = window.active = false;
    for (ButtonNode& button : window.buttons) button.showing = button.focused = false;
  }
  return tree;
}

std::string EventType(const Event& event) {
  // "is-default" is written "IsDefault".
  std::string detail;
  bool upper = true;
  for (const char c : event.detail) {
    if (c == '-') {
      upper = true;
      continue;
    }
    // Only a lower-case ASCII letter at the start or after a dash is raised: "accessible-name"
    // gives "Object:PropertyChange:AccessibleName".
    detail += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return event.kind + ':' + event.member + ':' + detail;
}

// Parts are compared whole and with case, left to right, and an empty part matches anything.
// "Object:StateChanged:" accepts "Object:StateChanged:Focused", as its third part is empty, while
// "Object:State" refuses it at the second.
bool Wanted(const std::string& listened, const std::string& type) {
  std::size_t l = 0, t = 0;
  // Equality is let in so that an empty last part, or a wholly empty string, still gets its turn;
  // lEnd + 1 then goes past the size and ends the loop.
  while (l <= listened.size()) {
    const std::size_t lEnd = std::min(listened.find(':', l), listened.size());
    const std::size_t tEnd = t <= type.size() ? std::min(type.find(':', t), type.size()) : type.size();
    const std::string_view part(listened.data() + l, lEnd - l);
    if (!part.empty()) {
      // When listened has more parts than type, t is already past the end: a named extra part
      // refuses the event, and the test comes first so that no view is made out there.
      if (t > type.size() || part != std::string_view(type.data() + t, tEnd - t)) return false;
    }
    l = lEnd + 1;
    t = tEnd + 1;
  }
  return true;
}

}  // namespace forms::a11y
