// The push button the Linux desktop draws itself, in the classic style: the program's buttons
// and the message box's OK button are both made from it.
#pragma once

#include <FL/Fl_Button.H>

#include <string>

namespace forms::fltk {

// The colours a push button is drawn in, from the desktop's scheme.
struct ButtonColors {
  Fl_Color face, text, highlight, shadow, darkShadow;
};

// A push button as the classic desktop draws it: a two-pixel bevel, a dark frame around the
// default button, a dotted focus rectangle inside the bevel, an etched caption when disabled.
// FLTK's own button asks Fl::option whether to show the focus, and the first such question
// writes FLTK's preferences file (under /etc when run as root, else ~/.fltk): the focus and the
// drawing are therefore handled here, and no path of this class reaches Fl::option.
class ClassicButton : public Fl_Button {
 public:
  ClassicButton(int x, int y, int w, int h, const ButtonColors& colors);

  void SetDefaultFrame(bool v);

  int handle(int event) override;
  void draw() override;

  // Opens the caption's font at the size it is drawn at, and measures the caption, as its next
  // paint would.
  void PrepareCaption();

 protected:
  virtual void FocusGained() {}

 private:
  // The size the caption is drawn at (forms::CaptionSize). Measured again only when the
  // caption, its font or the button's width changes: a button is redrawn at every move.
  Fl_Fontsize FittingSize();
  // A mouse button other than the primary one, pressed or released over the button.
  int OtherMouseButton();

  static constexpr int kFocusInset = 4;  // from the button's edge to the focus rectangle

  // Every other pixel of the outline, as the classic focus rectangle.
  static void DrawFocusRect(int X, int Y, int W, int H);

  ButtonColors colors_;
  bool default_ = false;
  bool heldByPrimary_ = false;  // between the primary button's press here and its release
  struct Fit {
    std::string caption;
    Fl_Font font = -1;
    Fl_Fontsize own = 0, size = 0;
    int width = -1;
  } fit_;
};

}  // namespace forms::fltk
