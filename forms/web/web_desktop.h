// The browser backend: the page is the desktop. Every window is a classic window drawn in the
// page (frame, title bar, client area), every button a real <button>, every shape an SVG
// figure, every timer a browser interval. The core keeps the state; this file mirrors it in the
// page through the functions of library.js and reports back what the user does there.
#pragma once

#include "core/application.h"
#include "core/placement.h"
#include "core/platform.h"

namespace forms::web {

class Desktop : public Backend {
 public:
  Desktop();
  ~Desktop() override;

  std::unique_ptr<WindowPeer> MakeWindow(TForm& form) override;
  std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) override;
  // A page cannot block: the loop sleeps (the program's stack set aside) until Quit wakes it,
  // while the browser delivers input and timers to the windows.
  void Run(TApplication& app) override;
  void Quit() override;
  // A CSS pixel is 1/96 inch.
  Integer ScreenPixelsPerInch() const override { return 96; }
  std::optional<std::string_view> ResourceData(std::string_view name) const override;
  // A classic message box in the page, over the program's windows; returns at once.
  void ShowError(const std::string& title, const std::string& message) override;

  // Tells the page that the program has ended with this status.
  void Ended(int status);
};

// The frame a window of this border style is drawn with: a raised border and, unless it has
// none, an 18-pixel title bar.
FrameExtents FrameFor(TFormBorderStyle style);

// The ends of its title bar that do not move the window (its icon, its border icons).
TitleBarEnds TitleBarEndsFor(TFormBorderStyle style, TBorderIcons icons);

}  // namespace forms::web
