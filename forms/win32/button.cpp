#include "button.h"

#include <commctrl.h>

#include <algorithm>

#include "core/caption.h"
#include "input.h"
#include "window.h"

namespace forms::win32 {

Desktop::Button::Button(Window& window, TButton& button, int id) : window_(window), button_(button), id_(id) {
  DWORD style = WS_CHILD | (button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (button.Visible()) style |= WS_VISIBLE;
  if (!button.Enabled()) style |= WS_DISABLED;
  const TRect& b = button.BoundsRect();
  // The system's button reads a '&' in its caption as an access-key mark, as the classic desktop
  // does; it is left so, since no caption of the programs has one (the other desktops show '&').
  hwnd_ = CreateWindowExW(0, L"BUTTON", Widen(button.Caption()).c_str(), style, b.Left, b.Top, b.Width,
                          b.Height, window.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          window.Desk().instance_, nullptr);
  FitCaption();
  SetWindowSubclass(hwnd_, &Button::Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Desktop::Button::~Button() {
  std::erase(window_.buttons_, this);
  RemoveWindowSubclass(hwnd_, &Button::Proc, 0);
  DestroyWindow(hwnd_);
  if (smaller_) DeleteObject(smaller_);
}

void Desktop::Button::FitCaption() {
  LOGFONTW lf{};
  GetObjectW(window_.Font(), sizeof lf, &lf);
  const LONG sign = lf.lfHeight < 0 ? -1 : 1;  // a negative height counts the characters alone
  const Integer own = lf.lfHeight * sign;
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd_, caption.data(), length + 1);
  caption.resize(static_cast<std::size_t>(length));
  RECT client{};
  GetClientRect(hwnd_, &client);
  fittedWidth_ = client.right;
  HDC dc = GetDC(hwnd_);
  const Integer size = CaptionSize(own, CaptionRoom(client.right), [&](Integer at) {
    lf.lfHeight = at * sign;
    const HFONT font = CreateFontIndirectW(&lf);
    const HGDIOBJ before = SelectObject(dc, font);
    RECT r{};  // the caption as the system's button draws it: one line, '&' read as its mark
    DrawTextW(dc, caption.c_str(), length, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, before);
    DeleteObject(font);
    return static_cast<Integer>(r.right - r.left);
  });
  ReleaseDC(hwnd_, dc);
  const HFONT old = smaller_;
  smaller_ = nullptr;
  if (size != own) {
    lf.lfHeight = size * sign;
    smaller_ = CreateFontIndirectW(&lf);
  }
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(smaller_ ? smaller_ : window_.Font()), TRUE);
  if (old) DeleteObject(old);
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
