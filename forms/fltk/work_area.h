// The work area on X11: the part of the screen where windows may stand, as the window manager
// publishes it for the current desktop (_NET_WORKAREA at _NET_CURRENT_DESKTOP), within the
// screen; the whole screen when it publishes none.
#pragma once

#include <X11/Xlib.h>

#include "core/types.h"

namespace forms::fltk {

// The work area now. Read from the root window the first time it is asked for; from then on the
// root's size and properties are watched, and WorkAreaChangedBy keeps it up to date.
TRect WorkArea();

// Whether the event changed the work area: the screen resized (RandR), or the window manager
// published another area or moved to another desktop.
bool WorkAreaChangedBy(const XEvent& event);

}  // namespace forms::fltk
