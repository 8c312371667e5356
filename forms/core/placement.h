// Where a window stands on the work area: the part of the screen where windows may stand (the
// screen less the task bars and docks, or the page's desktop above its task bar).
//
// A window that fits keeps its layout's place. One that does not is moved, and where it is too
// large it is sized to the area when the user may resize it, or else placed so that its title
// bar and its client area's top-left corner show (where a fixed window's content starts). The title bar is what the user needs to move a window: every rule
// here keeps it where a pointer or a finger can take it.
#pragma once

#include "types.h"

namespace forms {

// How much of a title bar stays in the work area, across, when a window is dragged or the area
// shrinks: wide enough to take with a finger. A narrower window keeps its whole width in.
inline constexpr Integer kTitleBarGrip = 48;

// Where and how large a window with the outer rectangle `window` is shown on `area`. `frame` is
// the frame around its client area: its top is the title bar with the border above it.
// - The whole window fits: `window` unchanged.
// - It fits once moved: moved by the least distance that puts it wholly inside.
// - Too wide or too high and resizable: sized to the area on that side.
// - Too wide and fixed: its left edge on the area's left, so the start of the title bar and of
//   the client area show (the border icons are off the area; the keyboard still closes it).
// - Too high and fixed: its top on the area's top, so the title bar shows.
TRect PlaceOnWorkArea(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area);

// Whether the user can still take the window by its title bar: the bar's height wholly inside
// the area, and at least kTitleBarGrip of its width (or all of it, when narrower).
bool TitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area);

// Where a window stands after the work area changed (a phone turned, the page or the screen
// resized): where the user left it while its title bar is reachable, else placed anew.
TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area);

// Where a window dragged by its title bar to `window` stands: moved by the least distance that
// keeps the title bar reachable (the top of the window never above the area's top).
TRect KeepTitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area);

}  // namespace forms
