// End-to-end test support on Wayland: a private sway run headless (wayland_session.sh does the
// setting up, so a person gets the very same desktop from the shell), the programs started on it
// as the session's unprivileged user, and what the compositor tells of its windows.
//
//   e2e::WaylandSession session({.width = 640, .height = 480});
//   e2e::Program tumbrik(session.LaunchOf(TUMBRIK));
//   auto window = session.WaitForWindow("Form1");   // sway's view of it, in logical pixels
//
// Run as root (as CI does), sway and the programs run as the user forms-e2e, which the script
// makes when it is missing; the programs' files are made reachable for that user alone.
// Without sway installed the constructor throws WaylandUnavailable (a test skips on it); the same
// for weston and KWin, which the options may ask for instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture.h"
#include "process.h"

namespace e2e {

struct WaylandOptions {
  // The headless output in pixels, and its scale: the desktop is width/scale x height/scale
  // logical pixels.
  int width = 1024, height = 768;
  int scale = 1;
  // Sway's borders around each window: "normal" (a title bar), "pixel" or "none".
  std::string borders = "normal";
  // Whether sway takes Alt+F4 as a close request for the focused window, as most desktops do;
  // otherwise the key goes to the window.
  bool bindAltF4 = true;
  // weston instead of sway: a desktop without server-side decorations, scale 1, no IPC (only
  // the environment, the programs and Capture work) and no virtual input devices.
  bool weston = false;
  // KWin instead of sway: a desktop at a fractional scale, in 120ths (180: 1.5x; `scale` is then
  // unused and width x height are the output's own pixels, as for sway), with size bounds, fake
  // input for the input driver and no decoration plugin, so that the client draws its own title
  // bar; no IPC and no pictures (its screenshots need OpenGL, which a headless KWin here has not).
  bool kwin = false;
  int kwinScale = 120;
};

// sway (or the other compositor asked for) is not installed: the Wayland tests skip, saying so.
struct WaylandUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A top-level window as sway places it: `content` is the surface's window geometry, `outer`
// the same with sway's border and title bar, both in logical pixels of the desktop.
struct WaylandWindow {
  long id = 0;
  pid_t pid = 0;
  std::string title, appId;
  Rect content, outer;
  bool focused = false, visible = false;
};

class WaylandSession {
 public:
  explicit WaylandSession(WaylandOptions options = {});
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  const WaylandOptions& Options() const { return options_; }
  const std::filesystem::path& RuntimeDir() const { return dir_; }
  const std::string& SocketName() const { return socket_; }
  const std::string& SwaySocket() const { return swaySocket_; }
  const std::string& User() const { return user_; }
  pid_t CompositorPid() const { return sway_; }

  // The environment of a client of this desktop: its runtime folder, socket and IPC socket, the
  // X display unset, HOME in the runtime folder.
  std::vector<std::string> Environment() const;
  // A program of the desktop started as the session's user with that environment (plus `env`),
  // its output going to `output` when given; the program's file (and its module folder, lib/
  // beside bin/) is made reachable for the user first.
  Launch LaunchOf(const std::string& path, const std::vector<std::string>& args = {},
                  const std::vector<std::string>& env = {}, const std::filesystem::path& output = {}) const;
  // Runs a tool (swaymsg, grim, the input driver) on the desktop as the caller and returns its
  // standard output; throws naming the tool when it fails.
  std::string Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 15s) const;
  // swaymsg's answer to a message (`swaymsg -t TYPE`, or a command when type is "command").
  std::string Message(const std::string& type, const std::string& payload = {}) const;

  // Every top-level window in sway's tree.
  std::vector<WaylandWindow> Windows() const;
  // The window titled `title` once sway shows it.
  std::optional<WaylandWindow> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = 15s) const;
  std::optional<WaylandWindow> Find(long id) const;
  // The desktop in logical pixels (the output's rectangle).
  Rect OutputRect() const;

  // A picture of a part of the desktop (logical pixels), taken by grim at the output's scale
  // and read back; at scale 2 the picture has two pixels for each logical one. (On weston:
  // taken by weston-screenshooter.)
  Picture Capture(const Rect& area) const;
  Picture CaptureContent(const WaylandWindow& w) const;

  // Kills sway outright, as a crash would; afterwards only the destructor may run.
  void KillCompositor();

 private:
  void Start();
  void TearDown();
  Picture CaptureWeston(const Rect& area) const;

  WaylandOptions options_;
  std::string user_;
  std::filesystem::path dir_;
  std::filesystem::path scratch_;  // tool output and pictures, the caller's own
  std::string socket_, swaySocket_;
  pid_t sway_ = -1;
};

// The support's script (beside this file's source).
std::filesystem::path WaylandSessionScript();

}  // namespace e2e
