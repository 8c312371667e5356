#include "process.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xresource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/application.h"

// These windows take no typed text, so they need no input method. FLTK 1.3 opens one with the
// display all the same, for which Xlib reads its locale database and a compose table, a good
// part of the start-up's work and memory (docs/performance.md). The program declines it here (this
// definition takes the place of Xlib's); FLTK then reads keys as plain key events, which is all
// the keyboard rules need.
XIM XOpenIM(Display*, XrmDatabase, char*, char*) { return nullptr; }

namespace {
void IgnoreWarning(const char*, ...) {}
}  // namespace

namespace forms::fltk {

namespace {

// SIGTERM and SIGINT reach the loop through a pipe: the handler only notes the signal and
// writes a byte; the loop, woken by it, ends the program as when its main window closes.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

void OnTerminationSignal(int signal) {
  caughtSignal = signal;
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

void OnSignalPipe(int fd, void*) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  if (Application) Application->Terminate();
  // A message box runs a loop of its own: it goes, so that the program's loop sees the end.
  if (Fl_Window* modal = Fl::modal()) modal->hide();
}

// The line written when the X server goes away, made while it is still there.
std::string lostServerLine;

int OnXIOError(Display*) {
  // Xlib cannot go on after this; destructors would only talk to the dead server again.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostServerLine.data(), lostServerLine.size());
  _exit(1);
}

}  // namespace

bool OpenDisplay(const std::string& title) {
  // FLTK would report a missing display in words of its own: the display is opened here first.
  const char* name = std::getenv("DISPLAY");
  Display* display = name && *name ? XOpenDisplay(name) : nullptr;
  if (!display) {
    const std::string which = name && *name ? std::string(" \"") + name + "\"" : ": DISPLAY is not set";
    std::fprintf(stderr, "%s: cannot open the X display%s; set DISPLAY to a running X server\n",
                 title.c_str(), which.c_str());
    return false;
  }
  // FLTK warns that it found no input method: declining one is intended (see XOpenIM above).
  auto* const warning = Fl::warning;
  Fl::warning = &IgnoreWarning;
  fl_open_display(display);
  Fl::warning = warning;
  lostServerLine = title + ": lost the connection to the X display \"" + DisplayString(display) + "\"\n";
  XSetIOErrorHandler(&OnXIOError);  // after FLTK's own, which would exit through its fatal-error path
  // Writing to a server that has gone raises SIGPIPE; ignored, the write fails and Xlib reports
  // the lost connection as above.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

void CatchTerminationSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    Fl::add_fd(signalPipe[0], FL_READ, &OnSignalPipe);
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
      struct sigaction before {};
      sigaction(signal, nullptr, &before);
      if (before.sa_handler == SIG_IGN) continue;  // a background job of a script keeps ignoring SIGINT
      sigaction(signal, &action, nullptr);
    }
  }
}

void ReleaseTerminationSignals() {
  if (signalPipe[0] < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    if (now.sa_handler == &OnTerminationSignal) sigaction(signal, &action, nullptr);
  }
  Fl::remove_fd(signalPipe[0]);
  close(signalPipe[0]);
  close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

int CaughtTerminationSignal() { return caughtSignal; }

}  // namespace forms::fltk
