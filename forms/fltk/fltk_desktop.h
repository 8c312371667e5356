// The Linux desktop backend: every window is an FLTK window on X11, every button an FLTK button,
// every timer an FLTK timeout. The core keeps the state; this file only mirrors it and reports
// back what the desktop does.
#pragma once

#include <string>

#include "core/application.h"
#include "core/platform.h"

namespace forms::fltk {

// Connects to the X server that DISPLAY names. When there is none, writes one line naming
// DISPLAY to stderr and returns false. Once connected, losing the server ends the process with
// one line on stderr and status 1 (title starts both lines).
bool OpenDisplay(const std::string& title);

class Desktop : public Backend {
 public:
  // Needs the display open (OpenDisplay). SIGTERM and SIGINT end Run from here on.
  Desktop();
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
  Integer pixelsPerInch_ = 96;
  bool showingError_ = false;
};

}  // namespace forms::fltk
