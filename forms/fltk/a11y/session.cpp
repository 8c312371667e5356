#include "session.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <string>

#include "core/form.h"
#include "linux/a11y/session.h"

namespace forms::fltk::a11y {

namespace {

// The accessibility bus's address as its launcher published it on the root window; empty when no
// launcher runs on this display.
std::string BusOnRootWindow() {
  // Asked only if it exists, the atom costs no new name on the server.
  const Atom property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  if (property == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0, 1024, False, XA_STRING, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (type == XA_STRING && format == 8) address.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return address;
}

// Where FLTK has the window (the window manager may have moved it), else where the layer puts
// it; the window that holds FLTK's keyboard focus is the active one.
forms::a11y::NativeWindow WindowOf(const TForm& form) {
  forms::a11y::NativeWindow window;
  auto* native = dynamic_cast<Fl_Window*>(form.Peer());
  if (native) {
    window.client = {native->x(), native->y(), native->w(), native->h()};
  } else {
    const FrameExtents frame = form.Peer() ? form.Peer()->Frame() : FrameExtents{};
    window.client = {static_cast<int>(form.Left() + frame.left), static_cast<int>(form.Top() + frame.top),
                     static_cast<int>(form.ClientWidth()), static_cast<int>(form.ClientHeight())};
  }
  window.showing = native && native->shown() && native->visible();
  const Fl_Widget* focus = Fl::focus();
  window.active = focus && (focus == native || focus->window() == native);
  return window;
}

}  // namespace

// FLTK's loop for the session: the socket as an FLTK descriptor, ReadyAgain as a zero timeout (so
// that X's events and the timers go first), and the description as a check before FLTK sleeps.
class Session::Loop final : public forms::a11y::Loop {
 public:
  Loop() : session_(*this, BusOnRootWindow(), &WindowOf) {
    if (session_.Active()) Fl::add_check(&BeforeSleep, this);
  }
  ~Loop() override {
    Fl::remove_check(&BeforeSleep, this);
    // The session's end announces the windows closed, through this loop still.
  }

  void WatchSocket(int socket, bool write) override {
    if (socket_ >= 0) Fl::remove_fd(socket_);
    socket_ = socket;
    if (socket_ < 0) return;
    Fl::add_fd(socket_, FL_READ, &OnReady, this);
    if (write) Fl::add_fd(socket_, FL_WRITE, &OnReady, this);
  }
  void ReadyAgain(bool wanted) override {
    if (!wanted) {
      Fl::remove_timeout(&OnAgain, this);
    } else if (!Fl::has_timeout(&OnAgain, this)) {
      Fl::add_timeout(0.0, &OnAgain, this);
    }
  }

 private:
  static void OnReady(int, void* self) { static_cast<Loop*>(self)->session_.Ready(); }
  static void OnAgain(void* self) { static_cast<Loop*>(self)->session_.Ready(); }
  static void BeforeSleep(void* self) { static_cast<Loop*>(self)->session_.AboutToSleep(); }

  int socket_ = -1;
  forms::a11y::Session session_;  // last: it ends first, while the loop's state is still there
};

Session::Session() : loop_(std::make_unique<Loop>()) {}

Session::~Session() = default;

}  // namespace forms::fltk::a11y
