/*
 * Turns the program's windows and buttons into plain structures for a screen reader, and finds a
 * button again from its number. Each window is described before its buttons, because their screen
 * positions and their showing and focused flags are worked out from the window's. Both directions
 * use one map of numbers, which has no lock, so calls belong on one thread.
 */
#include "snapshot.h"

#include <unordered_map>

#include "core/application.h"

namespace forms::a11y {

namespace {

// Numbers in the order the objects were first described. The programs' windows and buttons live
// until the program ends, so an address is never another object's while the map holds it.
NodeId IdOf(const void* object) {
  static std::unordered_map<const void*, NodeId> ids;
  // The size is read before the insertion, so the first object gets 1 and the next 2; a known
  // object keeps its number.
  return ids.try_emplace(object, ids.size() + 1).first->second;
}

ButtonNode Describe(const TButton& button, const Box& client, bool windowShowing, bool windowActive) {
  ButtonNode node;
  node.id = IdOf(&button);
  node.name = button.Caption();
  node.extents = {client.x + button.Left(), client.y + button.Top(), button.Width(), button.Height()};
  node.visible = button.Visible();
  node.showing = windowShowing && button.Visible();
  node.enabled = button.Enabled();
  node.focusable = button.CanFocus();
  node.focused = windowActive && button.Focused();
  node.isDefault = button.Default();
  return node;
}

WindowNode Describe(const TForm& form, const WindowState& windows) {
  WindowNode node;
  node.id = IdOf(&form);
  node.name = form.Caption();
  const NativeWindow native = windows(form);
  const FrameExtents frame = form.Peer() ? form.Peer()->Frame() : FrameExtents{};
  node.client = native.client;
  // With a client area of 300 by 200 at (100, 80) and a frame of 4 left, right and bottom and 24
  // on top, this gives 308 by 228 at (96, 56).
  node.extents = {node.client.x - static_cast<int>(frame.left), node.client.y - static_cast<int>(frame.top),
                  node.client.width + static_cast<int>(frame.left + frame.right),
                  node.client.height + static_cast<int>(frame.top + frame.bottom)};
  node.showing = native.showing;
  // A hidden window is never active, so none of its buttons is reported focused.
  node.active = native.showing && native.active;
  for (const TControl* control : form.Controls()) {
    if (const auto* button = dynamic_cast<const TButton*>(control)) {
      node.buttons.push_back(Describe(*button, node.client, node.showing, node.active));
    }
  }
  return node;
}

}  // namespace

Tree Snapshot(const WindowState& windows) {
  Tree tree;
  if (!Application) return tree;
  tree.application = Application->Title();
  for (const TForm* form : Application->Forms()) tree.windows.push_back(Describe(*form, windows));
  return tree;
}

TButton* FindButton(NodeId id) {
  if (!Application) return nullptr;
  for (TForm* form : Application->Forms()) {
    for (TControl* control : form->Controls()) {
      auto* button = dynamic_cast<TButton*>(control);
      if (button && IdOf(button) == id) return button;
    }
  }
  return nullptr;
}

}  // namespace forms::a11y
