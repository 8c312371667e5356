#include "button.h"

#include <commctrl.h>

#include <algorithm>

#include "input.h"
#include "window.h"

namespace forms::win32 {

Desktop::Button::Button(Window& window, TButton& button, int id) : window_(window), button_(button), id_(id) {
  DWORD style = WS_CHILD | (button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (button.Visible()) style |= WS_VISIBLE;
  if (!button.Enabled()) style |= WS_DISABLED;
  if (button.TabStop()) style |= WS_TABSTOP;
  const TRect& b = button.BoundsRect();
  hwnd_ = CreateWindowExW(0, L"BUTTON", Widen(button.Caption()).c_str(), style, b.Left, b.Top, b.Width,
                          b.Height, window.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          window.Desk().instance_, nullptr);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font()), FALSE);
  SetWindowSubclass(hwnd_, &Button::Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Desktop::Button::~Button() {
  std::erase(window_.buttons_, this);
  RemoveWindowSubclass(hwnd_, &Button::Proc, 0);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK Desktop::Button::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Button*>(data);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (current_ && current_->PointerMoved(hwnd, lp)) {
        const POINT p = PointFromParam(lp);
        self->button_.MouseMove(ShiftFromKeys(wp), p.x, p.y);
      }
      break;
    case WM_SETFOCUS:
      if (TForm* form = self->button_.Parent()) form->FocusTaken(&self->button_);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace forms::win32
