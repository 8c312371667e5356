/*
 * Turns an object path into a Ref and answers questions about that Ref from the tree. Resolve
 * comes first: it searches windows and their buttons by id, and the Ref it returns points into the
 * tree's vectors, so it is good only while that tree stays unchanged. The other functions mostly
 * switch on the Ref's kind and keep no state of their own.
 */
#include "nodes.h"

#include <cinttypes>
#include <cstring>

#include "objects.h"

namespace forms::a11y {

namespace {

// The protocol's numbers (AtspiRole, AtspiStateType, AtspiCoordType).
enum : std::uint32_t { kRoleFrame = 23, kRolePushButton = 43, kRoleApplication = 75 };
enum : int {
  // These are bit positions, not masks; StatesOf shifts 1 by them.
  kStateActive = 1,
  kStateEnabled = 8,
  kStateFocusable = 11,
  kStateFocused = 12,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateVisible = 30,
  kStateIsDefault = 39,
};

}  // namespace

Ref Resolve(const Tree& tree, const char* path) {
  Ref ref;
  if (std::strcmp(path, kRootPath) == 0) {
    ref.kind = Ref::Kind::Application;
    return ref;
  }
  const std::size_t n = std::strlen(kPrefix);
  // The slash is checked apart from the prefix, so that a longer name that merely begins like the
  // prefix is not taken for a child.
  if (std::strncmp(path, kPrefix, n) != 0 || path[n] != '/') return ref;
  char* end = nullptr;
  const NodeId id = std::strtoumax(path + n + 1, &end, 16);
  // Text after the hexadecimal digits or a zero id resolves to nothing: "1f" gives 31, "1g" stops
  // at the g, and an empty tail parses as 0.
  if (!end || *end || id == 0) return ref;
  for (std::size_t w = 0; w < tree.windows.size(); ++w) {
    const WindowNode& window = tree.windows[w];
    if (window.id == id) {
      ref = {Ref::Kind::Window, &window, nullptr, static_cast<int>(w)};
      return ref;
    }
    for (std::size_t b = 0; b < window.buttons.size(); ++b) {
      if (window.buttons[b].id == id) {
        ref = {Ref::Kind::Button, &window, &window.buttons[b], static_cast<int>(b)};
        return ref;
      }
    }
  }
  return ref;
}

int ChildCount(const Tree& tree, const Ref& ref) {
  switch (ref.kind) {
    case Ref::Kind::Application: return static_cast<int>(tree.windows.size());
    case Ref::Kind::Window: return static_cast<int>(ref.window->buttons.size());
    default: return 0;
  }
}
NodeId ChildAt(const Tree& tree, const Ref& ref, int i) {
  // The bounds check also turns away buttons and unresolved Refs, whose count is 0, before a null
  // window could be read.
  if (i < 0 || i >= ChildCount(tree, ref)) return 0;
  return ref.kind == Ref::Kind::Application ? tree.windows[i].id : ref.window->buttons[i].id;
}

std::string NameOf(const Ref& ref, const Tree& tree) {
  switch (ref.kind) {
    case Ref::Kind::Application: return tree.application;
    case Ref::Kind::Window: return ref.window->name;
    case Ref::Kind::Button: return ref.button->name;
    case Ref::Kind::None: break;
  }
  return {};
}

std::uint64_t StatesOf(const Ref& ref) {
  std::uint64_t s = 0;
  auto set = [&s](int bit, bool on) {
    // The one shifted must be 64 bits wide, since kStateIsDefault is bit 39.
    if (on) s |= std::uint64_t{1} << bit;
  };
  if (ref.kind == Ref::Kind::Window) {
    const WindowNode& w = *ref.window;
    set(kStateEnabled, true);
    set(kStateSensitive, true);
    set(kStateVisible, w.showing);
    set(kStateShowing, w.showing);
    set(kStateActive, w.active);
  } else if (ref.kind == Ref::Kind::Button) {
    const ButtonNode& b = *ref.button;
    set(kStateVisible, b.visible);
    set(kStateShowing, b.showing);
    set(kStateEnabled, b.enabled);
    set(kStateSensitive, b.enabled);
    set(kStateFocusable, b.focusable);
    set(kStateFocused, b.focused);
    set(kStateIsDefault, b.isDefault);
  }
  return s;
}

// The extents in the coordinates asked for: the screen's, the window's client area's or the
// parent's.
Box ExtentsIn(const Ref& ref, std::uint32_t coords) {
  // Needs a window or button Ref: for the application, window is null. The stored extents are the
  // screen's, and a window asked for its parent's coordinates keeps them.
  Box box = ref.kind == Ref::Kind::Button ? ref.button->extents : ref.window->extents;
  if (coords == kCoordsWindow) {
    box.x -= ref.window->client.x;
    box.y -= ref.window->client.y;
  } else if (coords == kCoordsParent && ref.kind == Ref::Kind::Button) {
    box.x -= ref.window->extents.x;
    box.y -= ref.window->extents.y;
  }
  return box;
}

std::uint32_t RoleOf(const Ref& ref) {
  switch (ref.kind) {
    case Ref::Kind::Application: return kRoleApplication;
    case Ref::Kind::Window: return kRoleFrame;
    default: return kRolePushButton;
  }
}
const char* RoleNameOf(const Ref& ref) {
  switch (ref.kind) {
    case Ref::Kind::Application: return "application";
    case Ref::Kind::Window: return "frame";
    default: return "push button";
  }
}

bool Inside(const Box& b, int x, int y) {
  // Right and bottom edges are outside: with x 10 and width 5, 10 to 14 are in and 15 is not, so
  // adjoining boxes share no point.
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

}  // namespace forms::a11y
