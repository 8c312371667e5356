#include "process.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/application.h"
#include "core/shown_text.h"

// These windows take no typed text, so they need no input method. FLTK 1.3 opens one with the
// display all the same, for which Xlib reads its locale database and a compose table, a good
// part of the start-up's work and memory (docs/performance.md). The program declines it here (this
// definition takes the place of Xlib's); FLTK then reads keys as plain key events, which is all
// the keyboard rules need.
XIM XOpenIM(Display*, XrmDatabase, char*, char*) { return nullptr; }

// This and kAtomsAskedAtStart below lean on what FLTK does as it opens the display, as of the
// version they were written against; library_internals_tests checks both against the libraries
// built with (their gains: docs/performance.md, "Library internals").
static_assert(FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3 && FL_PATCH_VERSION == 8,
              "written against FLTK 1.3.8: check XOpenIM and kAtomsAskedAtStart with library_internals_tests");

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
  if (!caughtSignal) return;  // a byte no signal wrote
  if (Application) Application->Terminate();
  // A message box runs a loop of its own: it goes, so that the program's loop sees the end.
  if (Fl_Window* modal = Fl::modal()) modal->hide();
}

// The atoms FLTK 1.3 asks for when it opens the display, one round trip each, and those the
// backend asks for before its first window shows. Asked for here in one go, Xlib keeps them and
// answers the later one-by-one questions itself (it remembers up to 64 names a connection).
constexpr const char* kAtomsAskedAtStart[] = {
    // FLTK's
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT",
    "UTF8_STRING", "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW",
    // Xlib's, when FLTK sets a window's properties
    "WM_LOCALE_NAME",
    // the window manager's frame (window_manager.cpp)
    "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};

void AskForAtomsAtOnce(Display* display) {
  constexpr int count = sizeof kAtomsAskedAtStart / sizeof *kAtomsAskedAtStart;
  Atom atoms[count];
  XInternAtoms(display, const_cast<char**>(kAtomsAskedAtStart), count, False, atoms);
}

// The line written when the X server goes away, made while it is still there.
std::string lostServerLine;
std::string programTitle;  // as the program's messages start

bool inBufferTrial = false;
bool bufferRefused = false;
int doubleBufferOpcode = -1;  // the double-buffer extension's requests
int badPictureCode = -1;      // the render extension's error for a picture whose drawable is gone

// Errors that a back buffer the server could not keep brings: the buffer's own requests (made,
// dropped, swapped), and drawing into it (or through a picture of it) once the server has dropped
// it, which happens when the window outgrows the room for one before it is painted again.
bool FromALostBuffer(const XErrorEvent& e) {
  return e.request_code == doubleBufferOpcode || e.request_code == X_CreatePixmap ||
         e.request_code == X_FreePixmap || e.error_code == BadDrawable || e.error_code == BadPixmap ||
         e.error_code == badPictureCode;
}

int OnXError(Display* display, XErrorEvent* e) {
  if (inBufferTrial) {
    bufferRefused = true;
    return 0;
  }
  if (FromALostBuffer(*e)) return 0;  // the next paint after the size changes makes a new one
  char text[128] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  const std::string line =
      programTitle + ": the X server refused a request (" + text + ", request " + std::to_string(e->request_code) + ")\n";
  std::fputs(line.c_str(), stderr);
  return 0;
}

int OnXIOError(Display*) {
  // Xlib cannot go on after this; destructors would only talk to the dead server again.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostServerLine.data(), lostServerLine.size());
  _exit(1);
}

// XOpenDisplay, with what Xlib writes to stderr meanwhile held back. A server that refuses the
// connection gives a reason, which Xlib writes as it is, followed by an empty line: its first
// line goes to refusal, to be told in the program's own line. With no server to connect to,
// Xlib writes nothing. Anything it writes while the connection succeeds goes on to stderr.
Display* OpenDisplayQuietly(const char* name, std::string& refusal) {
  int held[2];
  const int saved = dup(STDERR_FILENO);
  if (saved < 0 || pipe2(held, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (saved >= 0) close(saved);
    return XOpenDisplay(name);
  }
  std::fflush(stderr);
  dup2(held[1], STDERR_FILENO);
  Display* display = XOpenDisplay(name);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(held[1]);
  std::string said;
  char bytes[512];
  for (ssize_t n; (n = read(held[0], bytes, sizeof bytes)) > 0;) said.append(bytes, static_cast<std::size_t>(n));
  close(held[0]);
  if (display) {
    std::fputs(said.c_str(), stderr);
  } else if (const std::size_t start = said.find_first_not_of("\r\n"); start != std::string::npos) {
    refusal = said.substr(start, said.find_first_of("\r\n", start) - start);
  }
  return display;
}

}  // namespace

bool OpenDisplay(const std::string& title) {
  // FLTK would report a missing display in words of its own: the display is opened here first.
  const char* name = std::getenv("DISPLAY");
  std::string refusal;
  Display* display = name && *name ? OpenDisplayQuietly(name, refusal) : nullptr;
  if (!display && !refusal.empty()) {
    std::fprintf(stderr,
                 "%s: the X server %s refused the connection (%s); check XAUTHORITY and the cookie it "
                 "holds for this display (xauth list), or the server's access control (xhost)\n",
                 title.c_str(), QuotedForMessage(name).c_str(), QuotedForMessage(refusal).c_str());
    return false;
  }
  if (!display) {
    const std::string which = name && *name ? " " + QuotedForMessage(name) : ": DISPLAY is not set";
    std::fprintf(stderr, "%s: cannot open the X display%s; set DISPLAY to a running X server\n",
                 title.c_str(), which.c_str());
    return false;
  }
  // FLTK warns that it found no input method: declining one is intended (see XOpenIM above).
  auto* const warning = Fl::warning;
  Fl::warning = &IgnoreWarning;
  AskForAtomsAtOnce(display);
  fl_open_display(display);
  // A held key repeats as presses alone, with no release between them (the server otherwise
  // sends a release before each repeat, and FLTK's pairing of the two misses some under load):
  // Space clicks on its release, so a repeat must never look like one.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  Fl::warning = warning;
  programTitle = title;
  lostServerLine = title + ": lost the connection to the X display " + QuotedForMessage(DisplayString(display)) + "\n";
  XSetIOErrorHandler(&OnXIOError);  // after FLTK's own, which would exit through its fatal-error path
  int event = 0, error = 0;
  if (!XQueryExtension(display, "DOUBLE-BUFFER", &doubleBufferOpcode, &event, &error)) doubleBufferOpcode = -1;
  int renderOpcode = 0;
  if (XQueryExtension(display, "RENDER", &renderOpcode, &event, &error)) badPictureCode = error + 1;
  XSetErrorHandler(&OnXError);  // in place of Xlib's, which exits
  // Writing to a server that has gone raises SIGPIPE; ignored, the write fails and Xlib reports
  // the lost connection as above.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

BufferTrial::BufferTrial() {
  XSync(fl_display, False);  // errors from before are not the buffer's
  inBufferTrial = true;
  bufferRefused = false;
}

BufferTrial::~BufferTrial() {
  XSync(fl_display, False);  // what was drawn into nothing is refused until here
  inBufferTrial = false;
}

bool BufferTrial::Refused() const {
  XSync(fl_display, False);
  return bufferRefused;
}

void OpenStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

std::string ProgramFile(const char* argv0) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof path) return std::string(path, static_cast<std::size_t>(n));
  return argv0;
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
