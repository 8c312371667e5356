#include <windows.h>

#include "desktop.h"
#include "input.h"
#include "window.h"

namespace forms::win32 {

// The keys the layer's rules decide (Tab, Shift+Tab, Space, Enter, Alt+F4) go to the form of the
// window they were typed in, and no native control sees them: a BUTTON clicks on Space by
// itself, and the dialog manager would move the focus by the styles the buttons were made with
// instead of their TabStop and TabOrder of the moment. The other keys take their usual way.
bool Desktop::Keyboard(const MSG& msg) {
  const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  if (!down && msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP) return false;
  const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  Window* window = root ? WindowOf(root) : nullptr;
  if (!window) return false;
  TForm& form = window->Form();
  const TShiftState shift = KeyShift();
  switch (msg.wParam) {
    case VK_TAB:
      if (down) {
        // Keyboard use shows the focus rectangle, as the dialog manager does on Tab.
        SendMessageW(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        form.KeyDown(Key::Tab, shift);
      }
      return true;
    case VK_SPACE:
      if (down) {
        form.KeyDown(Key::Space, shift);
      } else {
        form.KeyUp(Key::Space, shift);
      }
      return true;
    case VK_RETURN:
      if (down) form.KeyDown(Key::Enter, shift);
      return true;
    case VK_F4:
      if (!(shift & ssAlt)) return false;
      if (down) form.KeyDown(Key::AltF4, shift);
      return true;
  }
  return false;
}

}  // namespace forms::win32
