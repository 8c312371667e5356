/*
 * Sizes a message box to its text, paints it and closes it. The public constructor measures the
 * message first, because the window and its button need the final size when they are built; draw()
 * then reuses the stored measurements. The listed keys and the OK button only hide the window,
 * which ends the loop in Desktop::ShowError.
 */
#include "error_box.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "window_manager.h"

namespace forms::fltk {

ErrorBox::ErrorBox(const std::string& title, const std::string& message, const ButtonColors& colors)
    : ErrorBox(message, colors, Measure(message)) {
  copy_label(title.c_str());
}

void ErrorBox::ApplyHints() {
  using namespace motif;
  SetMotifHints(fl_xid(this), {kFuncMove | kFuncClose, kBorder | kTitle | kMenu});
}

int ErrorBox::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    switch (Fl::event_key()) {
      case FL_Enter:
      case FL_KP_Enter:
      case ' ':
      case FL_Escape: hide(); return 1;
    }
  }
  return Fl_Double_Window::handle(event);
}

void ErrorBox::draw() {
  fl_color(colors_.face);
  fl_rectf(0, 0, w(), h());
  // The error sign: a white cross on a red disc.
  fl_color(fl_rgb_color(255, 0, 0));
  fl_pie(kMargin, kMargin, kIcon, kIcon, 0, 360);
  fl_color(fl_rgb_color(128, 0, 0));
  fl_arc(kMargin, kMargin, kIcon, kIcon, 0, 360);
  fl_color(FL_WHITE);
  fl_line_style(FL_SOLID, 3);
  // The strokes run from 22 to 33, 10 pixels inside the disc's box on each side.
  fl_line(kMargin + 10, kMargin + 10, kMargin + kIcon - 11, kMargin + kIcon - 11);
  fl_line(kMargin + kIcon - 11, kMargin + 10, kMargin + 10, kMargin + kIcon - 11);
  // The line style outlives this call, so it is reset before the button draws.
  fl_line_style(0);
  // Plain text: '@' and '&' show as themselves.
  fl_font(FL_HELVETICA, kFontSize);
  fl_color(colors_.text);
  fl_draw(message_.c_str(), kTextLeft, size_.textTop, size_.textWidth, size_.textHeight,
          FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
  draw_children();
}

ErrorBox::Size ErrorBox::Measure(const std::string& message) {
  // Must be the font draw() uses, or the text would wrap differently from its measured size.
  fl_font(FL_HELVETICA, kFontSize);
  int tw = kMaxTextWidth, th = 0;  // wrapped at the widest line allowed
  fl_measure(message.c_str(), tw, th, 0);
  const int body = std::max(kIcon, th);
  const int width = std::max(kTextLeft + tw + kMargin + 4, kButtonWidth + 2 * kMargin);
  // A 13-pixel line is centred beside the 32-pixel icon: textTop is 12 + 9 = 21, and the height 12
  // + 32 + 14 + 23 + 12 = 93.
  return {tw, th, kMargin + (body - th) / 2, width, kMargin + body + 14 + kButtonHeight + kMargin};
}

ErrorBox::ErrorBox(const std::string& message, const ButtonColors& colors, Size size)
    : Fl_Double_Window((Fl::w() - size.width) / 2, (Fl::h() - size.height) / 2, size.width, size.height),
      message_(message),
      colors_(colors),
      size_(size),
      ok_((size.width - kButtonWidth) / 2, size.height - kMargin - kButtonHeight, kButtonWidth,
          kButtonHeight, colors) {
  // ok_ joined this group when constructed; end() stops widgets created later from joining too.
  end();
  ok_.label("OK");
  ok_.labelfont(FL_HELVETICA);
  ok_.labelsize(kFontSize);
  ok_.SetDefaultFrame(true);
  ok_.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
}

}  // namespace forms::fltk
