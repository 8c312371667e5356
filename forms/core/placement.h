// Where a window stands on the work area: the part of the screen where windows may stand (the
// screen less the task bars and docks, or the page's desktop above its task bar).
//
// A window that fits keeps its layout's place. One that does not is moved, and where it is too
// large it is sized to the area when the user may resize it, or else placed so that its title
// bar and its client area's top-left corner show (where a fixed window's content starts). The
// title bar is what the user needs to move a window: every rule here keeps it where a pointer or
// a finger can take it.
#pragma once

#include "types.h"

namespace forms {

// How much of a title bar stays in the work area, across, when a window is dragged or the area
// shrinks: wide enough to take with a finger. A narrower window keeps its whole width in.
inline constexpr Integer kTitleBarGrip = 48;

// The ends of a title bar that do not move the window when taken, in pixels in from the
// window's outer edges: the program's icon (its system menu) and the border before it at the
// start, the border icons and the border after them at the end. The caption between them is the
// grip. A window without a title bar, or a desktop that draws none of its own, has {0, 0}.
struct TitleBarEnds {
  Integer start = 0, end = 0;
};

// The smallest outer size a window is ever shown at: its title bar's ends and a grip across, its
// title bar and bottom border down.
struct WindowSize {
  Integer width = 0, height = 0;
};
WindowSize MinimumWindowSize(const FrameExtents& frame, const TitleBarEnds& ends);

// Where and how large a window with the outer rectangle `window` is shown on `area`. `frame` is
// the frame around its client area: its top is the title bar with the border above it.
// - The whole window fits: `window` unchanged.
// - It fits once moved: moved by the least distance that puts it wholly inside.
// - Too wide or too high and resizable: sized to the area on that side, but never below
//   MinimumWindowSize (a window already smaller keeps its size).
// - Too wide and fixed: its left edge on the area's left, so the start of the title bar and of
//   the client area show (the border icons are off the area; the keyboard still closes it).
// - Too high and fixed: its top on the area's top, so the title bar shows.
TRect PlaceOnWorkArea(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area,
                      const TitleBarEnds& ends = {});

// Whether the user can still take the window by its title bar: the bar's height wholly inside
// the area, and at least kTitleBarGrip of its caption across (or all of it, when narrower), the
// ends that do not move the window not counted.
bool TitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area,
                       const TitleBarEnds& ends = {});

// Where a window stands after the work area changed (a phone turned, the page or the screen
// resized): where the user left it while its title bar is reachable, else placed anew.
TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area,
                          const TitleBarEnds& ends = {});

// The same, knowing the area before the change: a window that stood wholly on it and no longer
// fits is placed anew, as it would be shown now, so that a turned phone shows all of it again.
// One the user had left partly outside stays while its title bar is reachable: the user put it
// there, and can take it back.
TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& before,
                          const TRect& area, const TitleBarEnds& ends);

// Where a window dragged by its title bar to `window` stands: moved by the least distance that
// keeps the title bar reachable (the top of the window never above the area's top).
TRect KeepTitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area,
                            const TitleBarEnds& ends = {});

}  // namespace forms
