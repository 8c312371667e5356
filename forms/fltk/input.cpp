/*
 * Translates held modifiers and buttons bit by bit into a TShiftState, from a raw X mask or FLTK's
 * current event, dropping other bits such as Caps Lock.
 */
#include "input.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace forms::fltk {

// X gives the state just before the event, so a button's own press does not show that button as
// held.
TShiftState ShiftFromX(unsigned state) {
  TShiftState out = 0;
  if (state & ShiftMask) out |= ssShift;
  if (state & Mod1Mask) out |= ssAlt;
  if (state & ControlMask) out |= ssCtrl;
  if (state & Button1Mask) out |= ssLeft;
  if (state & Button2Mask) out |= ssMiddle;
  if (state & Button3Mask) out |= ssRight;
  return out;
}

TShiftState ShiftState() {
  const int s = Fl::event_state();
  TShiftState out = 0;
  if (s & FL_SHIFT) out |= ssShift;
  if (s & FL_ALT) out |= ssAlt;
  if (s & FL_CTRL) out |= ssCtrl;
  if (s & FL_BUTTON1) out |= ssLeft;
  if (s & FL_BUTTON2) out |= ssMiddle;
  if (s & FL_BUTTON3) out |= ssRight;
  return out;
}

}  // namespace forms::fltk
