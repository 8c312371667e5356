#include "window_manager.h"

#include <FL/x.H>
#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/form.h"
#include "core/utf8.h"

namespace forms::fltk {

namespace {

Atom AtomNamed(const char* name) { return XInternAtom(fl_display, name, False); }

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool WindowManagerSupports(Atom feature) {
  static const Atom supported = AtomNamed("_NET_SUPPORTED");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // The call also succeeds for a property that is not set, giving type None, so type and format
  // are tested before the data is read. At most 4096 atoms are looked through.
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    found = std::find(atoms, atoms + count, static_cast<long>(feature)) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// The text in Latin-1, '?' standing for what it cannot hold (and for bytes of no character).
std::string Latin1(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const std::optional<Decoded> d = DecodeUtf8(utf8);
    // U+00E9, two bytes in UTF-8, becomes the single byte E9; U+20AC lies above FF and becomes one
    // '?'.
    out += d && d->c <= 0xFF ? static_cast<char>(d->c) : '?';
    // An undecodable byte is dropped alone, so the loop advances each time and decoding resumes at
    // the next byte.
    utf8.remove_prefix(d ? d->length : 1);
  }
  return out;
}

void SetText(::Window xid, Atom property, Atom type, const std::string& text) {
  XChangeProperty(fl_display, xid, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace

// Runs after FLTK has set its own label, since it replaces what FLTK wrote to WM_NAME.
void SetWindowNames(::Window xid, const std::string& title, const std::string& iconName) {
  static const Atom utf8 = AtomNamed("UTF8_STRING");
  SetText(xid, AtomNamed("_NET_WM_NAME"), utf8, title);
  SetText(xid, AtomNamed("_NET_WM_ICON_NAME"), utf8, iconName);
  SetText(xid, XA_WM_NAME, XA_STRING, Latin1(title));
  SetText(xid, XA_WM_ICON_NAME, XA_STRING, Latin1(iconName));
}

Atom FrameExtentsAtom() {
  static const Atom atom = AtomNamed("_NET_FRAME_EXTENTS");
  return atom;
}

// Empty unless the property holds exactly four CARDINALs. They are handed on in the property's
// order: left, right, top, bottom.
std::optional<FrameExtents> ReadFrameExtents(::Window xid) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, xid, FrameExtentsAtom(), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<FrameExtents> out;
  if (data && type == XA_CARDINAL && format == 32 && count == 4) {
    const long* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items out as longs
    out = FrameExtents{static_cast<Integer>(v[0]), static_cast<Integer>(v[1]), static_cast<Integer>(v[2]),
                       static_cast<Integer>(v[3])};
  }
  if (data) XFree(data);
  return out;
}

bool WindowManagerRunning() {
  static const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return found;
}

Atom WindowStateAtom() {
  static const Atom atom = AtomNamed("_NET_WM_STATE");
  return atom;
}

// The two directions are looked up separately, as a window may be maximised in one only; without
// the property both stay false.
Maximised MaximisedState(::Window xid) {
  static const Atom horizontally = AtomNamed("_NET_WM_STATE_MAXIMIZED_HORZ");
  static const Atom vertically = AtomNamed("_NET_WM_STATE_MAXIMIZED_VERT");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Maximised out;
  if (XGetWindowProperty(fl_display, xid, WindowStateAtom(), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    out.horizontally = std::find(atoms, atoms + count, static_cast<long>(horizontally)) != atoms + count;
    out.vertically = std::find(atoms, atoms + count, static_cast<long>(vertically)) != atoms + count;
  }
  if (data) XFree(data);
  return out;
}

namespace {

bool HasMaximizeBox(const TForm& form) { return form.BorderIcons & biMaximize; }

}  // namespace

SizeRange SizeRangeFor(const TForm& form) {
  if (form.BorderStyle == bsSizeable) return {1, 1, 0, 0};
  const int w = form.ClientWidth(), h = form.ClientHeight();
  // A 300 by 200 form gives {300, 200, 0, 0} with a maximise box, and {300, 200, 300, 200} without
  // one, where minimum equal to maximum fixes the size.
  if (HasMaximizeBox(form)) return {w, h, 0, 0};
  return {w, h, w, h};
}

// A form that is not sizeable, with system menu and minimise icons only, gets functions 4 | 32 | 8
// = 44 and decorations 2 | 8 | 16 | 32 = 58.
MotifHints MotifHintsFor(const TForm& form) {
  using namespace motif;
  MotifHints h{kFuncMove, kBorder | kTitle};
  if (form.BorderStyle == bsSizeable) {
    h.functions |= kFuncResize;
    h.decorations |= kResizeHandle;
  } else if (HasMaximizeBox(form)) {
    h.functions |= kFuncResize;  // see SizeRangeFor: no handle, and the window keeps its size
  }
  const TBorderIcons icons = form.BorderIcons;
  if (icons & biSystemMenu) {
    h.functions |= kFuncClose;
    h.decorations |= kMenu;
  }
  if (icons & biMinimize) {
    h.functions |= kFuncMinimize;
    h.decorations |= kMinimizeBox;
  }
  if (icons & biMaximize) {
    h.functions |= kFuncMaximize;
    h.decorations |= kMaximizeBox;
  }
  return h;
}

void SetMotifHints(::Window xid, const MotifHints& h) {
  static const Atom atom = AtomNamed("_MOTIF_WM_HINTS");
  // Format 32 data is passed to Xlib as longs, also where a long has 64 bits. The first item marks
  // functions and decorations as the fields that count.
  long hints[5] = {motif::kFunctions | motif::kDecorations, h.functions, h.decorations, 0, 0};
  XChangeProperty(fl_display, xid, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

FrameQuery::FrameQuery(const TForm& form) {
  static const Atom request = AtomNamed("_NET_REQUEST_FRAME_EXTENTS");
  // probe_ then stays 0, and Answer returns empty without waiting.
  if (!WindowManagerSupports(request)) return;
  Display* d = fl_display;
  const ::Window root = RootWindow(d, fl_screen);
  XSetWindowAttributes attributes{};
  // Selected at creation, before the question goes out, so that the answer's PropertyNotify cannot
  // be missed.
  attributes.event_mask = PropertyChangeMask;
  probe_ = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(form.ClientWidth()),
                         static_cast<unsigned>(form.ClientHeight()), 0, CopyFromParent, InputOnly, CopyFromParent,
                         CWEventMask, &attributes);
  const SizeRange range = SizeRangeFor(form);
  XSizeHints size{};
  size.flags = PMinSize;
  size.min_width = range.minWidth;
  size.min_height = range.minHeight;
  // A maximum of 0 means no bound, so the flag is left out rather than sending 0 as a size.
  if (range.maxWidth > 0) {
    size.flags |= PMaxSize;
    size.max_width = range.maxWidth;
    size.max_height = range.maxHeight;
  }
  // Both hints go before the message: the server handles one connection's requests in order, so
  // they are in place when the window manager reads the question.
  XSetWMNormalHints(d, probe_, &size);
  SetMotifHints(probe_, MotifHintsFor(form));
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = probe_;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
  XFlush(d);
}

FrameQuery::~FrameQuery() {
  if (probe_) XDestroyWindow(fl_display, probe_);
}

std::optional<FrameExtents> FrameQuery::Answer() const {
  if (!probe_) return std::nullopt;
  Display* d = fl_display;
  // One deadline for the whole wait, not for each event.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  for (;;) {
    if (const auto frame = ReadFrameExtents(probe_)) return frame;
    // Not set yet: wait for the window manager to change a property of the stand-in.
    XEvent e;
    while (!XCheckTypedWindowEvent(d, probe_, PropertyNotify, &e)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Also keeps a negative timeout, which would wait without end, from reaching poll.
      if (left.count() <= 0) return std::nullopt;
      pollfd x{ConnectionNumber(d), POLLIN, 0};
      // The result is not needed: whatever ended the wait, the loop looks at the queue and the
      // clock again.
      poll(&x, 1, static_cast<int>(left.count()));
    }
  }
}

}  // namespace forms::fltk
