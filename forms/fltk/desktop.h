// The Linux desktop backend: every window is an FLTK window on X11, every button an FLTK button,
// every timer an FLTK timeout. The core keeps the state; this backend only mirrors it and reports
// back what the desktop does.
//
// Its files, one job each: desktop.cpp (the backend itself and its loop), main.cpp (the process's
// entry point), process.cpp (the display, signals, the X server's errors and the lost
// connection), window.cpp (a form's native window and what the user does in it), with
// frame_placement.cpp (its frame and where it stands) and fixed_size.cpp (the size a fixed window
// keeps), window_manager.cpp (what the window manager is asked and told: frame, hints, names,
// state), work_area.cpp (where windows may stand on the screen), button.cpp (a button's peer, drawn by
// classic_button.cpp), timer.cpp, error_box.cpp (the message box), the small helpers input.cpp,
// font.cpp, colours.cpp, density.cpp and icon.cpp, and a11y/ (screen readers: session.h).
#pragma once

#include <string>

#include "core/application.h"
#include "core/platform.h"
#include "process.h"

namespace forms::fltk {

class Desktop : public Backend {
 public:
  // Needs the display open (OpenDisplay). The title starts the line that says there are no
  // fonts. SIGTERM and SIGINT end Run from here on.
  explicit Desktop(std::string title);
  ~Desktop() override;

  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  void Run(TApplication& app) override;
  void Quit() override {}
  // Xft.dpi when the desktop sets it, else the usual 96.
  Integer ScreenPixelsPerInch() const override { return pixelsPerInch_; }
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  // A modal message box, run until dismissed; timers keep running meanwhile.
  void ShowError(const std::string& title, const std::string& message) override;

  // SIGTERM or SIGINT, once one has ended the loop; else 0.
  int CaughtSignal() const;

 private:
  class Window;
  class Button;
  class Timer;
  // Raw X events before FLTK sees them: the frame extents, and the pointer (window.cpp).
  static int OnXEvent(void* event, void*);

  // Reads fontconfig's configuration and font lists, once, before the first caption is measured
  // or drawn: most of the work before a first paint, and done while the window manager frames
  // the first window (window.cpp). With no fonts at all, the program ends here with one line
  // saying so (status 1, FontsInstalled); its first window has then just been asked for, and
  // since reading a configuration that lists no fonts takes a moment only, it is usually gone
  // before the window manager has framed it.
  void ReadFonts();

  const std::string title_;
  bool fontsRead_ = false;
  Integer pixelsPerInch_ = 96;
  bool showingError_ = false;
};

}  // namespace forms::fltk
