// The Linux desktop backend: every window is an FLTK window on X11, every button an FLTK button,
// every timer an FLTK timeout. The core keeps the state; this file only mirrors it and reports
// back what the desktop does.
#pragma once

#include "core/application.h"
#include "core/platform.h"

namespace forms::fltk {

class Desktop : public Backend {
 public:
  // Opens the display; FLTK reports a missing one and exits with status 1.
  Desktop();
  ~Desktop() override;

  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  void Run(TApplication& app) override;
  void Quit() override {}
  // Xft.dpi when the desktop sets it, else the usual 96.
  Integer ScreenPixelsPerInch() const override { return pixelsPerInch_; }
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  void ShowError(const std::string& title, const std::string& message) override;

 private:
  Integer pixelsPerInch_ = 96;
};

}  // namespace forms::fltk
