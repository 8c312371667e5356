// The Linux desktop's message box for an error.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

#include "classic_button.h"

namespace forms::fltk {

// The message box for an exception that escaped a handler: an error sign, the message and an
// OK button, centred on the screen. The button, the close box, Enter, Space and Escape dismiss it.
class ErrorBox final : public Fl_Double_Window {
 public:
  ErrorBox(const std::string& title, const std::string& message, const ButtonColors& colors);

  // Once shown: the border offers moving and closing only.
  void ApplyHints();

  int handle(int event) override;
  void draw() override;

 private:
  static constexpr int kMargin = 12, kIcon = 32, kTextLeft = kMargin + kIcon + kMargin;
  static constexpr int kMaxTextWidth = 360, kFontSize = 11;
  static constexpr int kButtonWidth = 75, kButtonHeight = 23;

  struct Size {
    int textWidth, textHeight, textTop, width, height;
  };

  static Size Measure(const std::string& message);

  ErrorBox(const std::string& message, const ButtonColors& colors, Size size);

  std::string message_;
  ButtonColors colors_;
  Size size_;
  ClassicButton ok_;
};

}  // namespace forms::fltk
