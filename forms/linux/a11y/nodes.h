// The program's windows and buttons as the accessibility protocol describes them: a path
// resolved to a node of the last Tree shown, and a node's children, name, role, states and
// extents. Part of the accessibility module (objects.cpp answers with them).
#pragma once

#include <cstdint>
#include <string>

#include "tree.h"

namespace forms::a11y {

inline constexpr const char* kPrefix = "/org/a11y/atspi/accessible";

// The coordinates extents are asked in (the protocol's AtspiCoordType).
enum : std::uint32_t { kCoordsScreen = 0, kCoordsWindow = 1, kCoordsParent = 2 };

// A path resolved against the tree.
struct Ref {
  enum class Kind { None, Application, Window, Button } kind = Kind::None;
  const WindowNode* window = nullptr;  // the window, or the button's window
  const ButtonNode* button = nullptr;
  int index = 0;  // among its parent's children
};

// The node at that path; Kind::None for none.
Ref Resolve(const Tree& tree, const char* path);

int ChildCount(const Tree& tree, const Ref& ref);
// The id of the i-th child; 0 for none.
NodeId ChildAt(const Tree& tree, const Ref& ref, int i);

std::string NameOf(const Ref& ref, const Tree& tree);
// The protocol's state bits (AtspiStateType).
std::uint64_t StatesOf(const Ref& ref);
// The extents in the coordinates asked for: the screen's, the window's client area's or the
// parent's.
Box ExtentsIn(const Ref& ref, std::uint32_t coords);
// The protocol's role (AtspiRole) and its name.
std::uint32_t RoleOf(const Ref& ref);
const char* RoleNameOf(const Ref& ref);
bool Inside(const Box& b, int x, int y);

}  // namespace forms::a11y
