// The Win32 desktop: native top-level windows and BUTTON controls, thread timers, GDI shapes,
// resources from the executable's resource section. Text is UTF-8 in the layer and UTF-16 at
// every call into the system.
//
// Its files, one job each: desktop.cpp (the backend itself: the application window, the loop,
// resources and the message box), window.cpp (a form's native window and what the user does in
// it), keyboard.cpp (the keys whose rules are the layer's), button.cpp, timer.cpp, work_area.cpp (where windows may stand on a monitor), and the
// small helpers text.cpp, input.cpp, font.cpp, colours.cpp, density.cpp and icon.cpp. main.cpp is
// the process's entry point.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/application.h"
#include "core/platform.h"
#include "core/pointer_place.h"
#include "text.h"

namespace forms::win32 {

// The window class of every form's window, for a program that looks its windows up.
inline constexpr wchar_t kFormClass[] = L"FormsWindow";

class Desktop : public Backend {
 public:
  explicit Desktop(HINSTANCE instance);
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  void Run(TApplication& app) override;
  void Quit() override;
  Integer ScreenPixelsPerInch() const override;
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  void ShowError(const std::string& title, const std::string& message) override;
  Rgb ResolveColor(TColor color) const override;

 private:
  class Window;
  class Button;
  class Timer;

  // The desktop the system's callbacks (window and timer procedures) talk to.
  static inline Desktop* current_ = nullptr;

  // The hidden window that carries the application's title and its task-bar button; every
  // form is owned by it.
  HWND ApplicationWindow();
  static LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static void CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  // Drops a pointer report at the position the last one had: the system repeats the pointer's
  // position whenever the window under it changes, which is no movement of the user's. The
  // place is never forgotten: the system's word that the pointer left a window also comes when
  // it crosses onto one of the window's buttons or a button jumps from under it, just before
  // the repeat that is to be dropped.
  bool PointerMoved(HWND hwnd, LPARAM lp);
  Window* WindowOf(HWND hwnd) const;
  // Hands a key the layer decides to its form (keyboard.cpp); returns whether it was one.
  bool Keyboard(const MSG& msg);

  HINSTANCE instance_;
  HICON icon_ = nullptr, smallIcon_ = nullptr;
  HWND appWindow_ = nullptr;
  HWND lastActive_ = nullptr;
  std::map<HWND, Window*> windows_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  PointerPlace pointer_;  // in screen coordinates, one for all the windows
};

}  // namespace forms::win32
