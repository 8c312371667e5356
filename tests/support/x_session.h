// End-to-end test support: a private X server (Xvfb) with or without a window manager
// (openbox, or another one asked for), the programs started on it, and a user who moves the pointer, clicks, types and
// looks at the screen. Everything is driven through X itself, as a person at the desktop would.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "process.h"

namespace e2e {

struct SessionOptions {
  bool windowManager = true;
  // Which one (a program of that name from Debian's package): openbox, fluxbox, icewm or jwm.
  std::string windowManagerName = "openbox";
  // Xft.dpi published on the display before programs start; 0 publishes none.
  int dpi = 0;
  // The private server's screen, in pixels.
  int screenWidth = 1024, screenHeight = 768;
  // An X server that already runs, with its window manager if it has one: the session works on
  // it and starts nothing (the benchmarks' watcher). Empty: a private server is started.
  std::string display = {};
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& DisplayName() const { return displayName_; }
  Display* X() const { return display_; }

  // The top-level client window whose title is `title` (UTF-8), once it is mapped and viewable.
  std::optional<::Window> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = 15s);
  // The window's title (UTF-8), empty when it has none.
  std::string Title(::Window w);
  // Every window titled `title`, mapped or not.
  std::vector<::Window> WindowsTitled(const std::string& title);
  bool Viewable(::Window w);

  // Where the top-level window was created on the screen: for a window that appears where it
  // belongs at once, the place of its client area.
  std::optional<std::pair<int, int>> CreatedAt(::Window w);
  // The client area in screen coordinates.
  Rect ClientRect(::Window w);
  // The client area with the window manager's frame around it.
  Rect OuterRect(::Window w);
  std::optional<Frame> FrameExtents(::Window w);
  XSizeHints NormalHints(::Window w);
  // _MOTIF_WM_HINTS as {flags, functions, decorations}, if set.
  std::optional<std::vector<long>> MotifHints(::Window w);
  std::string WmClass(::Window w);
  // What the window manager lets the user do with the window (_NET_WM_ACTION_... names).
  std::vector<std::string> AllowedActions(::Window w);
  // The width and height of the first icon in _NET_WM_ICON.
  std::optional<std::pair<long, long>> IconSize(::Window w);

  Picture Capture(const Rect& screenArea);
  // The window's client area, addressed in client coordinates.
  Picture CaptureClient(::Window w);

  // --- The user. Coordinates are screen coordinates. ---
  void MovePointer(int x, int y);
  // The same, sent off without waiting for the server to take it: for moves paced by the caller.
  void SendPointer(int x, int y);
  void Click(int button = 1);
  // A mouse button pressed and held, and released, apart.
  void Press(int button = 1);
  void Release(int button = 1);
  // Presses and releases keys named as X key symbols, "Shift_L+Tab" holding Shift.
  void Type(const std::string& keys);
  // One key (an X key symbol) pressed and held, or released; the server's auto-repeat runs
  // while it is held.
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  // Gives the window the keyboard focus and waits until X reports it there.
  bool Focus(::Window w);
  // Asks the window manager to close the window, as its close box does.
  void CloseBox(::Window w);
  // Asks for a new client size, as a user dragging the frame would get.
  void RequestClientSize(::Window w, int width, int height);
  // Asks the window manager to maximise the window or to restore it, as its maximise box does.
  void Maximise(::Window w, bool maximised);

  // --- The screen. ---
  // The root window's rectangle: the whole screen.
  Rect ScreenRect();
  // The window manager's work area on the first desktop (_NET_WORKAREA), else the screen.
  Rect WorkArea();
  // Shrinks the screen to width x height with RandR, as a monitor swapped for a smaller one or
  // a display setting changed: the root window takes the new size and every client hears of it.
  // Throws when the server refuses.
  void ShrinkScreen(int width, int height);

  // Kills the X server outright, as a crash would. The session is unusable afterwards: only
  // its destructor may run.
  void KillServer();

 private:
  void StartServer(int width, int height);
  void StartWindowManager(const std::string& name);
  void Sync();

  std::filesystem::path home_;
  std::string displayName_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  Display* display_ = nullptr;
  std::map<::Window, std::pair<int, int>> created_;
};

}  // namespace e2e
