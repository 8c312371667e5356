// The Wayland desktop backend: every window is an xdg-shell toplevel drawn by the program itself
// into shared-memory buffers (cairo), every timer a timerfd, all in one poll loop with the
// compositor's socket and the termination signals. The core keeps the state; this backend only
// mirrors it and reports back what the compositor and the seat say.
//
// Its files, one job each: desktop.cpp (the backend, the compositor's globals and the loop),
// entry.cpp (the module's entry point, which the program calls when it runs on Wayland),
// process.cpp (the connection, its end and its errors, and the signals), window.h (a form's
// toplevel and what the user does in it, in window.cpp, window_input.cpp and window_paint.cpp),
// button.cpp (a button's peer, on a sub-surface of its own), draw.cpp (the classic
// look, text and fonts on a buffer), buffer.cpp (shared-memory buffers), seat.cpp (pointer and
// keyboard), input.cpp (keys and buttons as the layer's), density.cpp (the output's scale),
// timer.cpp, error_box.cpp (the message box), title_bar.cpp (the title bar drawn where the
// compositor draws none) and accessibility.cpp (screen readers: linux/a11y/session.h).
#pragma once

#include <poll.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/platform.h"
#include "protocols.h"

struct xkb_context;
struct wl_cursor_theme;

namespace forms::wayland {

class Seat;

// What a surface of the program is told by the seat and its outputs; the windows and the
// message box are surfaces.
class SurfaceClient {
 public:
  virtual ~SurfaceClient() = default;
  virtual void PointerEntered(wl_fixed_t x, wl_fixed_t y) { PointerMoved(x, y); }
  virtual void PointerMoved(wl_fixed_t x, wl_fixed_t y) = 0;
  virtual void PointerLeft() = 0;
  virtual void PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed) = 0;
  virtual void KeyboardEntered() {}
  virtual void Keyboard(std::uint32_t keysym, bool pressed, bool repeat) = 0;
  // The outputs the surface shows on changed their scale.
  virtual void ScaleChanged() = 0;
  // Draws the surface if something changed and the compositor is ready for a frame.
  virtual void PaintIfDue() = 0;
};

class Desktop : public Backend {
 public:
  // Needs the connection made (Connect, process.h).
  Desktop(std::string title, wl_display* display);
  ~Desktop() override;

  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  void Run(TApplication& app) override;
  void Quit() override {}
  // Surface coordinates are logical pixels, which the compositor scales for the output: a
  // layout is laid out at 96 of them to the inch, as on an X11 desktop at 96 dpi, and drawn
  // crisp at the output's scale (density.h).
  Integer ScreenPixelsPerInch() const override;
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  // A modal message box, run until dismissed; timers keep running meanwhile.
  void ShowError(const std::string& title, const std::string& message) override;

  // The compositor's globals.
  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_subcompositor* Subcompositor() const { return subcompositor_; }
  wl_shm* Shm() const { return shm_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  zxdg_decoration_manager_v1* Decorations() const { return decorations_; }
  wp_fractional_scale_manager_v1* FractionalScales() const { return fractional_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  Seat& TheSeat() const { return *seat_; }
  const std::string& Title() const { return title_; }

  // The scale (in 120ths) of an output; 120 for one not known.
  int OutputScale(wl_output* output) const;
  // The logical size of the first output, as the area windows are sized to; empty when unknown.
  TRect OutputArea() const;

  // Surfaces and what they are told.
  void AddSurface(wl_surface* surface, SurfaceClient* client) { surfaces_[surface] = client; }
  void RemoveSurface(wl_surface* surface);
  SurfaceClient* ClientOf(wl_surface* surface) const;
  // The message box, while one is up: the program's windows take no input meanwhile.
  bool Modal() const { return modal_ != nullptr; }
  SurfaceClient* ModalClient() const { return modal_; }

  // A file descriptor the loop watches, and what it calls when it is readable (or writable too,
  // with write).
  void Watch(int fd, std::function<void()> ready, bool write = false);
  void Unwatch(int fd);
  // Called once, at the loop's next turn, after what the compositor and the descriptors brought:
  // the loop does not sleep while one waits.
  void Soon(std::function<void()> f) { soon_.push_back(std::move(f)); }
  // Called at every turn just before the loop sleeps (null: nothing).
  void BeforeSleep(std::function<void()> f) { beforeSleep_ = std::move(f); }

  // SIGTERM or SIGINT, once one has ended the loop; else 0.
  int CaughtSignal() const;
  // Ends the message box's loop and the program's (a signal).
  void EndLoops();

  // Reads fontconfig's configuration and font lists, once, before the first caption is measured
  // or drawn: most of the work before a first paint, done while the compositor answers the first
  // window. With no fonts at all, the program ends here with one line saying so (status 1).
  void ReadFonts();

  // One turn of the loop: paints what is due, flushes, waits and dispatches. Ends the process
  // (one line, status 1) when the connection is lost.
  void Turn();

 private:
  class Window;
  class Button;
  class Timer;
  class Accessibility;
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    int width = 0, height = 0;  // the current mode, in the output's own pixels
  };

  const std::string title_;
  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::unique_ptr<Seat> seat_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::map<wl_surface*, SurfaceClient*> surfaces_;
  struct Watched {
    std::function<void()> ready;
    bool write = false;
  };
  std::map<int, Watched> watched_;
  std::vector<std::function<void()>> soon_;
  std::function<void()> beforeSleep_;
  SurfaceClient* modal_ = nullptr;
  bool endModal_ = false;
  int caughtSignal_ = 0;
  bool fontsRead_ = false;
};

}  // namespace forms::wayland
