// The window manager as X properties show it: the frame it puts around a window, whether one
// runs and what it supports, and the border icons and moves it offers (Motif hints).
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "core/platform.h"

namespace forms::fltk {

Atom FrameExtentsAtom();

// _NET_FRAME_EXTENTS, set by the window manager on the windows it frames.
std::optional<FrameExtents> ReadFrameExtents(::Window xid);

bool WindowManagerRunning();

Atom WindowStateAtom();

// Which ways the window manager has maximised the window (_NET_WM_STATE).
struct Maximised {
  bool horizontally = false, vertically = false;
};
Maximised MaximisedState(::Window xid);

// The border icons and what the window manager lets the user do, as Motif hints: FLTK's own
// hints only know resizable or not.
namespace motif {
enum : long { kFunctions = 1, kDecorations = 2 };
enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
enum : long { kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16, kMinimizeBox = 32, kMaximizeBox = 64 };
}  // namespace motif

struct MotifHints {
  long functions = 0, decorations = 0;
};

// What the form's border style and icons let the user do, and the frame they call for.
MotifHints MotifHintsFor(const TForm& form);

// The client sizes the window manager may give the window: from min to max (0: no bound).
struct SizeRange {
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// A sizeable frame takes any size. Any other window keeps the layout's client size; one whose
// frame shows a maximise box is still offered to the window manager as resizable, since window
// managers maximise only windows they may resize; it has no resize handle. Window managers
// differ in what else they make of that (some let a program's request, a drag with a modifier
// key or a restore give any size, and some maximise no window whose size hints narrow its
// sizes further): the window itself takes the layout's size back in each direction it is not
// maximised in (see window.cpp).
SizeRange SizeRangeFor(const TForm& form);

void SetMotifHints(::Window xid, const MotifHints& h);

// The window's title and icon name (UTF-8): as UTF-8 in _NET_WM_NAME and _NET_WM_ICON_NAME, which
// current window managers and task bars read, and in WM_NAME and WM_ICON_NAME, whose type STRING
// is Latin-1, with '?' for each character Latin-1 has not (FLTK writes the UTF-8 bytes there, read
// by older pagers as Latin-1 gibberish).
void SetWindowNames(::Window xid, const std::string& title, const std::string& iconName);

// The frame the window manager will give a window of this form, asked before the window is
// mapped: with it the window appears at once where its layout puts the frame, instead of
// showing up a frame's size off and then moving. Asked through a stand-in window with the same
// hints, since FLTK maps a window in the call that creates it. The question goes out when the
// window is built and the answer is read when it is first shown, so that the window manager
// answers while the program goes on starting.
class FrameQuery {
 public:
  explicit FrameQuery(const TForm& form);
  ~FrameQuery();
  FrameQuery(const FrameQuery&) = delete;
  FrameQuery& operator=(const FrameQuery&) = delete;

  // The answer, waiting for it a moment at most; empty when the window manager cannot tell.
  std::optional<FrameExtents> Answer() const;

 private:
  ::Window probe_ = 0;
};

}  // namespace forms::fltk
