#include "snapshot.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <unordered_map>

#include "core/application.h"

namespace forms::fltk::a11y {

namespace {

// Numbers in the order the objects were first described. The programs' windows and buttons live
// until the program ends, so an address is never another object's while the map holds it.
NodeId IdOf(const void* object) {
  static std::unordered_map<const void*, NodeId> ids;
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

WindowNode Describe(const TForm& form) {
  WindowNode node;
  node.id = IdOf(&form);
  node.name = form.Caption();
  // Where FLTK has the window (the window manager may have moved it), else where the layer
  // puts it.
  auto* native = dynamic_cast<Fl_Window*>(form.Peer());
  const FrameExtents frame = form.Peer() ? form.Peer()->Frame() : FrameExtents{};
  if (native) {
    node.client = {native->x(), native->y(), native->w(), native->h()};
  } else {
    node.client = {form.Left() + frame.left, form.Top() + frame.top, form.ClientWidth(), form.ClientHeight()};
  }
  node.extents = {node.client.x - frame.left, node.client.y - frame.top, node.client.width + frame.left + frame.right,
                  node.client.height + frame.top + frame.bottom};
  node.showing = native && native->shown() && native->visible();
  // The window that holds FLTK's keyboard focus is the active one.
  const Fl_Widget* focus = Fl::focus();
  node.active = node.showing && focus && (focus == native || focus->window() == native);
  for (const TControl* control : form.Controls()) {
    if (const auto* button = dynamic_cast<const TButton*>(control)) {
      node.buttons.push_back(Describe(*button, node.client, node.showing, node.active));
    }
  }
  return node;
}

}  // namespace

Tree Snapshot() {
  Tree tree;
  if (!Application) return tree;
  tree.application = Application->Title();
  for (const TForm* form : Application->Forms()) tree.windows.push_back(Describe(*form));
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

}  // namespace forms::fltk::a11y
