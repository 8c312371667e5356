#include "work_area.h"

#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace forms::fltk {

namespace {

Atom AtomNamed(const char* name) { return XInternAtom(fl_display, name, False); }

Atom WorkAreaAtom() {
  static const Atom atom = AtomNamed("_NET_WORKAREA");
  return atom;
}

Atom CurrentDesktopAtom() {
  static const Atom atom = AtomNamed("_NET_CURRENT_DESKTOP");
  return atom;
}

::Window Root() { return RootWindow(fl_display, fl_screen); }

// `count` CARDINALs of a root property from item `first` on; fewer when it has fewer.
std::vector<long> RootCardinals(Atom property, long first, long count) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(fl_display, Root(), property, first, count, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items out as longs
    out.assign(v, v + items);
  }
  if (data) XFree(data);
  return out;
}

TRect Intersection(const TRect& a, const TRect& b) {
  const Integer left = std::max(a.Left, b.Left), top = std::max(a.Top, b.Top);
  const Integer right = std::min(a.Left + a.Width, b.Left + b.Width);
  const Integer bottom = std::min(a.Top + a.Height, b.Top + b.Height);
  return {left, top, std::max(right - left, Integer{0}), std::max(bottom - top, Integer{0})};
}

struct Known {
  bool watching = false;
  Integer screenWidth = 0, screenHeight = 0;  // the root window's size, from the last resize
  std::optional<TRect> area;
};

Known& State() {
  static Known known;
  return known;
}

// The window manager's area for the current desktop, within the screen: a property left from
// before the screen shrank may still be larger. An empty or missing one stands for the screen.
TRect ReadWorkArea(const Known& known) {
  const TRect screen{0, 0, known.screenWidth, known.screenHeight};
  const std::vector<long> desktop = RootCardinals(CurrentDesktopAtom(), 0, 1);
  const long index = desktop.empty() ? 0 : desktop.front();
  std::vector<long> v = RootCardinals(WorkAreaAtom(), index * 4, 4);
  if (v.size() < 4) v = RootCardinals(WorkAreaAtom(), 0, 4);  // one area for every desktop
  if (v.size() < 4) return screen;
  const TRect area = Intersection(screen, {static_cast<Integer>(v[0]), static_cast<Integer>(v[1]),
                                           static_cast<Integer>(v[2]), static_cast<Integer>(v[3])});
  return area.Width > 0 && area.Height > 0 ? area : screen;
}

}  // namespace

TRect WorkArea() {
  Known& known = State();
  if (!known.watching) {
    // FLTK listens to the root's properties already (for its own idea of the work area); its
    // size changes are added, so that a screen resized with RandR is heard of with or without
    // a window manager.
    XWindowAttributes root{};
    XGetWindowAttributes(fl_display, Root(), &root);
    XSelectInput(fl_display, Root(), root.your_event_mask | PropertyChangeMask | StructureNotifyMask);
    known.screenWidth = root.width;
    known.screenHeight = root.height;
    known.watching = true;
  }
  if (!known.area) known.area = ReadWorkArea(known);
  return *known.area;
}

bool WorkAreaChangedBy(const XEvent& e) {
  Known& known = State();
  if (!known.watching) return false;  // nobody asked yet: the first WorkArea reads it fresh
  if (e.type == ConfigureNotify && e.xconfigure.window == Root()) {
    known.screenWidth = e.xconfigure.width;
    known.screenHeight = e.xconfigure.height;
  } else if (e.type != PropertyNotify || e.xproperty.window != Root() ||
             (e.xproperty.atom != WorkAreaAtom() && e.xproperty.atom != CurrentDesktopAtom())) {
    return false;
  }
  // Window managers set the properties again with the same values now and then.
  const std::optional<TRect> before = known.area;
  known.area = ReadWorkArea(known);
  return known.area != before;
}

}  // namespace forms::fltk
