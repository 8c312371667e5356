// The program as an X client and a process: the connection to the display, the end of that
// connection, and the signals that end the program.
#pragma once

#include <string>

namespace forms::fltk {

// Connects to the X server that DISPLAY names. When there is none, writes one line naming
// DISPLAY to stderr and returns false. Once connected, losing the server ends the process with
// one line on stderr and status 1 (title starts both lines).
bool OpenDisplay(const std::string& title);

// From here on SIGTERM and SIGINT (unless ignored when the program started) end the
// application's loop as when its main window closes. Released restores the default handling.
void CatchTerminationSignals();
void ReleaseTerminationSignals();
// SIGTERM or SIGINT, once one has been caught; else 0.
int CaughtTerminationSignal();

}  // namespace forms::fltk
