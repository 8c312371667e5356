// The program as an X client and a process: the connection to the display, the end of that
// connection, and the signals that end the program.
#pragma once

#include <string>

namespace forms::fltk {

// Opens each of stdin, stdout and stderr that is closed on /dev/null. Called first: a program
// started with one closed (from a launcher or a service) would otherwise hand that number to the
// first thing it opens, the X connection or the signal pipe, and a library's warning written to
// stderr would land there.
void OpenStandardStreams();

// The path of the program's own file, as the system knows it, whatever name the program was
// started by (argv[0], which the starter chooses); argv0 where the system does not tell.
std::string ProgramFile(const char* argv0);

// Connects to the X server that DISPLAY names. When there is none, or it refuses the connection
// (no authorisation), writes one line naming DISPLAY, and the server's reason, to stderr and
// returns false. Once connected, losing the server ends the process with
// one line on stderr and status 1 (title starts both lines). An error from one of the
// program's own requests does not end it: it is written as a line (those a back buffer the server
// could not keep brings are not), and the program runs on.
bool OpenDisplay(const std::string& title);

// A window painting into a back buffer just made. The server may refuse the buffer (no room for
// one at the window's size); every error from the start of the trial to Refused is taken as
// that, since the painting then draws into nothing, and is not written.
class BufferTrial {
 public:
  BufferTrial();
  ~BufferTrial();
  BufferTrial(const BufferTrial&) = delete;
  BufferTrial& operator=(const BufferTrial&) = delete;
  // Waits for the server to have handled everything asked so far.
  bool Refused() const;
};

// From here on SIGTERM and SIGINT (unless ignored when the program started) end the
// application's loop as when its main window closes. Released restores the default handling.
void CatchTerminationSignals();
void ReleaseTerminationSignals();
// SIGTERM or SIGINT, once one has been caught; else 0.
int CaughtTerminationSignal();

}  // namespace forms::fltk
