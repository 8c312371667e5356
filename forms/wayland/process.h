// The program as a Wayland client and a process: the connection to the compositor, its end, and
// the signals that end the program.
#pragma once

#include <string>

struct wl_display;

namespace forms::wayland {

// Connects to the compositor that WAYLAND_DISPLAY names (wayland-0 when unset). When there is
// none, or it refuses the connection, writes one line naming it, and why, to stderr and
// returns null.
wl_display* Connect(const std::string& title);

// The compositor went away, or ended the connection over an error in the protocol: one line on
// stderr, and the process ends with status 1 (the connection cannot be used again, and
// destructors would only talk to it).
[[noreturn]] void ConnectionLost(wl_display* display);

// From here on SIGTERM and SIGINT (unless ignored when the program started) are read from the
// returned descriptor (a signalfd) instead of ending the process; -1 when neither is caught.
// Released restores them.
int CatchTerminationSignals();
void ReleaseTerminationSignals();
// Reads the signal that made the descriptor readable; 0 when none.
int ReadTerminationSignal(int fd);

}  // namespace forms::wayland
