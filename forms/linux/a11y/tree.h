// What a screen reader is shown of a program on the Linux desktop, and the seam between the
// desktop backend and its accessibility module.
//
// The module (atspi.cpp, objects.cpp, nodes.cpp, events.cpp and changes.cpp, a shared library) is
// loaded only when an accessibility bus is found (session.cpp), so that a program run without
// assistive technology maps nothing of it. The two sides share no code: the backend describes
// the program as a Tree each time the loop is about to sleep, and the module compares it with the
// last one to announce what changed; a screen reader's requests that change the program
// (pressing a button, moving the focus) come back through Host, on the loop, never from inside
// the module's own dispatch.
//
// Plain structures only cross the seam; both sides are built from these sources by one compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms::a11y {

// Screen coordinates in pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// Identifies a window or a button as long as it lives: a number given in the order the program
// first showed them (an address would show every client of the bus how the heap is laid out).
using NodeId = std::uintptr_t;

struct ButtonNode {
  NodeId id = 0;
  std::string name;  // the caption as it is shown
  Box extents;
  bool visible = false;   // shown on its window, whether the window is shown or not
  bool showing = false;   // visible on a shown window
  bool enabled = false;
  bool focusable = false;
  bool focused = false;   // holds the keyboard focus (its window is the active one)
  bool isDefault = false;
  bool operator==(const ButtonNode&) const = default;
};

struct WindowNode {
  NodeId id = 0;
  std::string name;  // the caption
  Box extents;       // frame included
  Box client;        // the client area, which the buttons are placed in
  bool showing = false;
  bool active = false;  // has the keyboard focus
  std::vector<ButtonNode> buttons;
  bool operator==(const WindowNode&) const = default;
};

struct Tree {
  std::string application;  // the program's title
  std::vector<WindowNode> windows;
  bool operator==(const Tree&) const = default;
};

// What the module asks of the program. Called from the module's dispatch; each request is carried
// out later on the loop, where the keyboard's own presses run.
class Host {
 public:
  virtual ~Host() = default;
  // Presses the button as Space does when it holds the focus; false if there is no such button.
  virtual bool Press(NodeId button) = 0;
  // Gives the button the keyboard focus, as Tab would reach it; false if it cannot take it.
  virtual bool Focus(NodeId button) = 0;
};

// The module, connected to the accessibility bus. Nothing in it waits for the bus: it connects,
// asks and is answered as messages arrive, so a bus that is slow or never answers holds up
// neither the window, nor the timer, input or a signal.
class Bridge {
 public:
  virtual ~Bridge() = default;
  // The connection's socket, which Dispatch wants to hear of when it is readable (and writable
  // while WantsToWrite); it changes once the session bus has named the accessibility bus, and
  // is negative once the connection is closed.
  virtual int Socket() const = 0;
  virtual bool WantsToWrite() const = 0;
  enum class Progress {
    Done,    // everything that arrived is handled
    More,    // a bounded share was handled: call again once the program's own events have run
    Closed,  // the connection is gone or refused: the module is then dropped
  };
  virtual Progress Dispatch() = 0;
  // The program as it is now: changes since the last call are announced. The first tree is
  // announced as shown once the application is on the desktop (a reader listening before the
  // program started hears its windows created and activated and the focus given). Deleting the
  // module announces them closed.
  virtual void Show(const Tree& tree) = 0;
};

// The module's one exported function. address is the accessibility bus's D-Bus address, or null
// to ask the session bus for a bus already running. Null when there is nothing to connect to.
using ConnectFunction = Bridge* (*)(Host& host, const char* address, const Tree& tree);
inline constexpr const char* kConnectSymbol = "forms_atspi_connect";

}  // namespace forms::a11y
