#include "button.h"

namespace forms::wayland {

Desktop::Button::Button(Desktop& desk, ButtonHost& window, TButton& button)
    : colors_(ButtonColorsOf(desk)), window_(window), button_(button) {
  window_.Invalidate();
}

void Desktop::Button::Draw(Canvas& canvas) {
  if (!button_.Visible()) return;
  // The caption's size is measured again only when the caption, its font or the width changes:
  // a button is redrawn at every move.
  const Integer own = button_.Parent()->Font.CharacterHeight();
  if (fit_.caption != button_.Caption() || fit_.own != own || fit_.width != button_.Width()) {
    fit_ = {button_.Caption(), own, button_.Width(), FittedCaptionSize(button_.Caption(), static_cast<int>(own), button_.Width())};
  }
  ButtonLook look;
  look.bounds = button_.BoundsRect();
  look.caption = button_.Caption();
  look.captionSize = fit_.size;
  look.pressed = spacePressed_ || pointerInside_;
  look.isDefault = button_.Default();
  // The layer's focus is the one shown: a button greyed out while it held the focus shows none.
  look.focused = button_.Parent()->ActiveControl() == &button_ && button_.CanFocus();
  look.enabled = button_.Enabled();
  canvas.Clip(look.bounds);
  DrawClassicButton(canvas, look, colors_);
  canvas.Unclip();
}

void Desktop::Button::PointerPressed() {
  // A click gives the button the focus, even one that is no tab stop.
  button_.Parent()->FocusTaken(&button_);
  window_.FocusOn(this);
  pointerInside_ = true;
  window_.Invalidate();
}

void Desktop::Button::PointerDragged(Integer x, Integer y, TShiftState shift) {
  // A held button keeps the pointer: it sees the movement even outside itself.
  button_.MouseMove(shift, x - button_.Left(), y - button_.Top());
  const bool inside = button_.BoundsRect().Contains(x, y);
  if (inside != pointerInside_) {
    pointerInside_ = inside;
    window_.Invalidate();
  }
}

void Desktop::Button::PointerReleased(Integer x, Integer y) {
  // A click needs the release over the button where it is now: one that moved away from a
  // pointer held still (a timer moved it) is not clicked.
  const bool click = pointerInside_ && button_.BoundsRect().Contains(x, y) && button_.TakesPointer();
  pointerInside_ = false;
  window_.Invalidate();
  if (click) button_.Click();
}

}  // namespace forms::wayland
