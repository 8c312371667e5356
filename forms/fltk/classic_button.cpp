#include "classic_button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "core/caption.h"
#include "font.h"

namespace forms::fltk {

ClassicButton::ClassicButton(int x, int y, int w, int h, const ButtonColors& colors)
    : Fl_Button(x, y, w, h), colors_(colors) {
  // A caption's '&' is a character like any other: the layer gives captions no access keys,
  // which no caption of the programs marks.
  clear_flag(SHORTCUT_LABEL);
  color(colors.face);
  labelcolor(colors.text);
}

void ClassicButton::SetDefaultFrame(bool v) {
  default_ = v;
  redraw();
}

int ClassicButton::handle(int event) {
  switch (event) {
    case FL_FOCUS:
      // FLTK asks before it moves the focus here (a click, take_focus); the answer is yes.
      FocusGained();
      redraw();
      return 1;
    case FL_UNFOCUS: redraw(); return 1;
    case FL_PUSH:
      if (Fl::event_button() != FL_LEFT_MOUSE) return OtherMouseButton();
      // A click gives the button the focus, even one that is no tab stop; then it is held
      // down as FLTK's drag handling does it (the same code as FLTK's own push).
      heldByPrimary_ = true;
      if (Fl::focus() != this) take_focus();
      return Fl_Button::handle(FL_DRAG);
    case FL_SHORTCUT:
    case FL_KEYBOARD:
    case FL_KEYUP:
      // The window hands keys to the layer, which applies the keyboard rules (Space, Enter,
      // Tab): the button never clicks on a key by itself.
      return 0;
    case FL_RELEASE:
      if (Fl::event_button() != FL_LEFT_MOUSE) return OtherMouseButton();
      heldByPrimary_ = false;
      // A click needs the release over the button where it is now. FLTK follows the pointer
      // only as it moves: a button that moved away from a pointer held still (a timer moved
      // it) would still count as held under it.
      if (value() && !Fl::event_inside(this)) value(0);
      break;
  }
  return Fl_Button::handle(event);
}

int ClassicButton::OtherMouseButton() {
  // Only the primary button presses a push button, as on the classic desktop: the others (and
  // the side buttons) neither press it nor take the focus. Not taken, the press goes to the
  // window, which keeps hearing the pointer. While the primary button holds this one down,
  // another button pressed or released changes nothing: the press stays this button's, and
  // FLTK, which forgets the held widget at any release, is told it again.
  if (!heldByPrimary_ || !Fl::event_state(FL_BUTTON1)) return 0;
  Fl::pushed(this);
  return 1;
}

void ClassicButton::draw() {
  const int X = x(), Y = y(), W = w(), H = h();
  const bool pressed = value() != 0;
  fl_color(colors_.face);
  fl_rectf(X, Y, W, H);
  int inset = 0;
  if (default_ || pressed) {
    // The dark outline marks the button that Enter clicks (and the one held down).
    fl_color(FL_BLACK);
    fl_rect(X, Y, W, H);
    inset = 1;
  }
  const int bx = X + inset, by = Y + inset, bw = W - 2 * inset, bh = H - 2 * inset;
  if (pressed) {
    fl_color(colors_.shadow);
    fl_rect(bx, by, bw, bh);
  } else {
    // Light above and left, dark below and right, each two pixels deep.
    fl_color(colors_.highlight);
    fl_xyline(bx, by, bx + bw - 2);
    fl_yxline(bx, by, by + bh - 2);
    fl_color(colors_.darkShadow);
    fl_xyline(bx, by + bh - 1, bx + bw - 1);
    fl_yxline(bx + bw - 1, by, by + bh - 1);
    fl_color(colors_.shadow);
    fl_xyline(bx + 1, by + bh - 2, bx + bw - 2);
    fl_yxline(bx + bw - 2, by + 1, by + bh - 2);
  }
  // The caption is cut at the bevel; it moves down and right while the button is held.
  const int shift = pressed ? 1 : 0;
  const int pad = inset + 2;
  const int cx = X + pad + shift, cy = Y + pad + shift, cw = W - 2 * pad, ch = H - 2 * pad;
  const Fl_Fontsize own = labelsize();
  labelsize(FittingSize());
  if (active_r()) {
    draw_label(cx, cy, cw, ch);
  } else {
    // Etched: a light copy one pixel down and right under the grey caption. FLTK would blend
    // the colour of an inactive widget's label, so the widget counts as active while drawn.
    const Fl_Color ink = labelcolor();
    set_active();
    labelcolor(colors_.highlight);
    draw_label(cx + 1, cy + 1, cw, ch);
    labelcolor(colors_.shadow);
    draw_label(cx, cy, cw, ch);
    labelcolor(ink);
    clear_active();
  }
  labelsize(own);
  if (Fl::focus() == this) DrawFocusRect(X + kFocusInset, Y + kFocusInset, W - 2 * kFocusInset, H - 2 * kFocusInset);
}

void ClassicButton::PrepareCaption() { fl_font(labelfont(), FittingSize()); }

Fl_Fontsize ClassicButton::FittingSize() {
  const Fl_Fontsize own = labelsize();
  const char* caption = label() ? label() : "";
  if (fit_.own == own && fit_.font == labelfont() && fit_.width == w() && fit_.caption == caption) {
    return fit_.size;
  }
  const Fl_Font face = labelfont();
  Fl_Fontsize size = own;
  {
    // Measured on a trial face, which keeps none of the sizes the caption is not drawn at.
    TrialFace trial(face);
    size = static_cast<Fl_Fontsize>(forms::CaptionSize(own, forms::CaptionRoom(w()), [&](forms::Integer at) {
      labelfont(trial.At(static_cast<Fl_Fontsize>(at)));
      labelsize(static_cast<Fl_Fontsize>(at));
      int width = 0, height = 0;  // a width of 0: measured on one line
      measure_label(width, height);
      return static_cast<forms::Integer>(width);
    }));
    labelfont(face);
    labelsize(own);
    // Opened on the face itself while the trial still holds the same font, which Xft then
    // hands over instead of opening it again.
    fl_font(face, size);
  }
  fit_ = {caption, face, own, size, w()};
  return size;
}

void ClassicButton::DrawFocusRect(int X, int Y, int W, int H) {
  if (W < 2 || H < 2) return;
  fl_color(FL_BLACK);
  for (int i = 0; i < W; i += 2) {
    fl_point(X + i, Y);
    fl_point(X + i, Y + H - 1);
  }
  for (int i = 0; i < H; i += 2) {
    fl_point(X, Y + i);
    fl_point(X + W - 1, Y + i);
  }
}

}  // namespace forms::fltk
