// A backend with no display, for tests: a virtual clock that the test advances, and a scripted
// user whose pointer, clicks and keys reach the windows as a real desktop would deliver them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/application.h"
#include "core/platform.h"

namespace forms::headless {

struct Options {
  Integer pixelsPerInch = 96;
  // The frame around every window's client area (outer size = client + frame).
  FrameExtents frame{4, 4, 23, 4};
  // Whether to keep the log of native operations (a soak test turns it off).
  bool log = true;
  // Resources that take the place of (or add to) those compiled into the program.
  std::map<std::string, std::string, std::less<>> resources;
};

class Desktop : public Backend {
 public:
  explicit Desktop(Options options = {});
  ~Desktop() override;

  // What the user does while the application's loop runs; called once by Run. The loop ends
  // when the script returns, whether or not the main window was closed.
  using Script = std::function<void(Desktop&)>;
  void SetUser(Script script) { user_ = std::move(script); }

  // --- The user and the clock. Input to a window that is not on screen is dropped, as a real
  // desktop drops it. Input after the application has terminated still reaches the window, as
  // input already queued does on a real desktop: the layer itself must ignore it. ---
  std::int64_t Now() const { return now_; }
  // Moves the virtual clock forward; due timer ticks run in order of their due time.
  void Advance(std::int64_t ms);
  // Pointer movement to (x, y) in the window's client coordinates.
  void MoveMouse(TForm& form, Integer x, Integer y, TShiftState shift = 0);
  // A left-button click at (x, y): focuses and clicks the button there, if it takes clicks.
  void Click(TForm& form, Integer x, Integer y);
  // The left button pressed at (x, y) and released at (x2, y2), apart: as a native button, the
  // one pressed takes the focus at once and is clicked only by a release over it.
  void PressPointer(TForm& form, Integer x, Integer y);
  void ReleasePointer(TForm& form, Integer x, Integer y);
  // A key pressed and released.
  void PressKey(TForm& form, Key key, TShiftState shift = 0);
  // A key going down (again for each auto-repeat) and coming up, apart.
  void KeyDown(TForm& form, Key key, TShiftState shift = 0);
  void KeyUp(TForm& form, Key key, TShiftState shift = 0);
  // The close box or the system menu's Close.
  void CloseBox(TForm& form);
  // The user drags a sizeable window's frame to a new client size; a fixed frame refuses.
  void DragResize(TForm& form, Integer clientWidth, Integer clientHeight);
  // The window lands on a screen of another density (dragged to another monitor, or the
  // screen's setting changed), shown or not: it scales from the density it is drawn at to the
  // new one, and its frame goes to (left, top), where the desktop suggests.
  void ChangeDensity(TForm& form, Integer pixelsPerInch, Integer left, Integer top);

  // --- What the desktop shows. ---
  bool Mapped(const TForm& form) const;
  // Native operations in order: "Form1.Button1 Top=60", "Form2 paint Shape1 bsSolid 0000FF", ...
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  const std::vector<std::pair<std::string, std::string>>& ShownErrors() const { return errors_; }
  int RunningTimers() const { return static_cast<int>(timers_.size()); }
  int WindowsAlive() const { return windowsAlive_; }
  int ButtonsAlive() const { return buttonsAlive_; }

  // --- Backend. ---
  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  void Run(TApplication& app) override;
  void Quit() override {}
  Integer ScreenPixelsPerInch() const override { return options_.pixelsPerInch; }
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  void ShowError(const std::string& title, const std::string& message) override;

 private:
  class Window;
  class Button;
  class Timer;
  struct TimerEntry {
    Integer interval;
    std::int64_t due;
    std::function<void()> tick;
  };

  Options options_;
  Script user_;
  std::int64_t now_ = 0;
  int nextTimerId_ = 0;
  std::map<int, TimerEntry> timers_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, std::string>> errors_;
  std::map<const TForm*, Window*> windows_;
  struct {
    const TForm* form = nullptr;
    Integer x = -1, y = -1;
  } pointer_;
  TButton* pointerPressed_ = nullptr;  // the button the left button went down on
  int windowsAlive_ = 0;
  int buttonsAlive_ = 0;
};

}  // namespace forms::headless
