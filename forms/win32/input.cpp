/*
 * Decodes Win32 message parameters and key state into shift sets and points.
 */
#include "input.h"

namespace forms::win32 {

TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  // Mouse flags have no Alt bit; a negative state means held.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

TShiftState KeyShift() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

POINT PointFromParam(LPARAM lp) {
  // The casts keep the sign: 0xFFFF becomes -1, left of or above the client area.
  return {static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))),
          static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)))};
}

}  // namespace forms::win32
