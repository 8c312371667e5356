#include "process.h"

#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/shown_text.h"

namespace forms::wayland {

namespace {

std::string programTitle;  // as the program's messages start
std::string compositorName;
sigset_t caught;  // the signals read from the descriptor
int signalFd = -1;

// The compositor as the messages name it: WAYLAND_DISPLAY's value, or libwayland's default.
std::string NameOfCompositor() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return QuotedForMessage(name && *name ? name : "wayland-0");
}

// libwayland's own messages: it writes why a connection failed, which the program's one line
// says instead; once connected, what it reports goes out as the program's.
void Quiet(const char*, va_list) {}
void AsProgramLine(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::fprintf(stderr, "%s: libwayland: %s", programTitle.c_str(), text);
}

}  // namespace

wl_display* Connect(const std::string& title) {
  programTitle = title;
  compositorName = NameOfCompositor();
  errno = 0;
  wl_log_set_handler_client(&Quiet);
  wl_display* display = wl_display_connect(nullptr);
  wl_log_set_handler_client(&AsProgramLine);
  if (display) return display;
  const int error = errno;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) {
    std::fprintf(stderr, "%s: cannot connect to the Wayland compositor %s: XDG_RUNTIME_DIR is not set\n",
                 title.c_str(), compositorName.c_str());
  } else if (error == EACCES || error == EPERM || error == ECONNREFUSED) {
    std::fprintf(stderr, "%s: the Wayland compositor %s refused the connection (%s); check that it runs as "
                 "this user and that its socket in XDG_RUNTIME_DIR is yours\n",
                 title.c_str(), compositorName.c_str(), std::strerror(error));
  } else {
    std::fprintf(stderr, "%s: cannot connect to the Wayland compositor %s; set WAYLAND_DISPLAY to a running "
                 "compositor, or FORMS_BACKEND=x11 to use the X display\n",
                 title.c_str(), compositorName.c_str());
  }
  return nullptr;
}

void ConnectionLost(wl_display* display) {
  const int error = display ? wl_display_get_error(display) : 0;
  std::string line;
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    line = programTitle + ": the Wayland compositor " + compositorName + " ended the connection over a protocol error (" +
           (interface ? interface->name : "unknown") + " " + std::to_string(code) + ")\n";
  } else {
    line = programTitle + ": lost the connection to the Wayland compositor " + compositorName + "\n";
  }
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  _exit(1);
}

int CatchTerminationSignals() {
  sigemptyset(&caught);
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // a background job of a script keeps ignoring SIGINT
    sigaddset(&caught, signal);
  }
  if (sigisemptyset(&caught)) return -1;
  signalFd = signalfd(-1, &caught, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd < 0) return -1;
  sigprocmask(SIG_BLOCK, &caught, nullptr);
  return signalFd;
}

void ReleaseTerminationSignals() {
  if (signalFd < 0) return;
  // A signal that came after the last read stays pending: taken here, it is not raised again
  // by the unblocking below (the program is ending for the one already read).
  while (ReadTerminationSignal(signalFd)) {
  }
  sigprocmask(SIG_UNBLOCK, &caught, nullptr);
  close(signalFd);
  signalFd = -1;
}

int ReadTerminationSignal(int fd) {
  signalfd_siginfo info{};
  if (read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

}  // namespace forms::wayland
