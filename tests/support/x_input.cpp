// The user at the session's desktop: the pointer, the keys and the window manager's buttons, all
// sent through X (XTest and the window manager's own messages) as a person's input arrives.
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string>
#include <vector>
#include <sstream>

#include "x_session.h"

namespace e2e {

// Returns once the server has processed the motion, so a click or a capture that follows finds the
// pointer at its new place.
void Session::MovePointer(int x, int y) {
  SendPointer(x, y);
  Sync();
}

// Only flushes the request out, without waiting for the server to handle it; x and y count from
// the root window's corner.
void Session::SendPointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

// Lands wherever the pointer is, so place it with MovePointer first.
void Session::Click(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

// The button stays down until Release: with MovePointer calls in between, this makes a drag.
void Session::Press(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  Sync();
}

void Session::Release(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

namespace {

// Takes keysym names such as "Return" or "Alt_L", case included. The code names a key, not its
// shift level: on a usual layout "A" and "a" give the same one, so a capital needs "Shift_L+a".
KeyCode KeyCodeOf(Display* display, const std::string& name) {
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) throw std::runtime_error("no key for " + name);
  return code;
}

}  // namespace

void Session::Type(const std::string& keys) {
  std::istringstream words(keys);
  std::string chord;
  while (words >> chord) {
    std::vector<KeyCode> codes;
    std::istringstream parts(chord);
    std::string name;
    while (std::getline(parts, name, '+')) codes.push_back(KeyCodeOf(display_, name));
    // The whole chord is looked up before its first key goes down, so an unknown name throws with
    // no key left held, though earlier chords have been sent by then.
    for (KeyCode c : codes) XTestFakeKeyEvent(display_, c, True, CurrentTime);
    // Last key up first: "Alt_L+F4" sends Alt_L down, F4 down, F4 up, Alt_L up, so the modifier
    // covers the whole stroke.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      XTestFakeKeyEvent(display_, *it, False, CurrentTime);
  }
  Sync();
}

void Session::KeyDown(const std::string& key) {
  XTestFakeKeyEvent(display_, KeyCodeOf(display_, key), True, CurrentTime);
  Sync();
}

void Session::KeyUp(const std::string& key) {
  XTestFakeKeyEvent(display_, KeyCodeOf(display_, key), False, CurrentTime);
  Sync();
}

bool Session::Focus(::Window w) {
  return WaitUntil([&] {
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    if (focused == w) return true;
    // A window not yet viewable makes this an X error, which the session's handler ignores;
    // success counts only when a later pass reads the focus back.
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    Sync();
    return false;
  });
}

void Session::CloseBox(::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // from a pager or similar tool, acting for the user
  // Goes to the root window under the masks a window manager listens with; `window` names the
  // target. Sync then proves delivery to the server, not that the window has closed.
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  Sync();
}

void Session::RequestClientSize(::Window w, int width, int height) {
  // A window manager may intercept this and grant another size, or grant it later, so read the
  // size back.
  XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

void Session::Maximise(::Window w, bool maximised) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximised ? 1 : 0;  // add or remove
  // Both directions travel in one message, so they change together.
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 2;  // from a pager or similar tool, acting for the user
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  Sync();
}

}  // namespace e2e
