// A form's button on Windows: a BUTTON control, subclassed to report the pointer and the focus.
#pragma once

#include "core/form.h"
#include "desktop.h"

namespace forms::win32 {

class Desktop::Button : public ButtonPeer {
 public:
  Button(Window& window, TButton& button, int id);
  ~Button() override;
  void SetBounds(const TRect& b) override {
    SetWindowPos(hwnd_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (b.Width != fittedWidth_) FitCaption();
  }
  void SetCaption(const std::string& utf8) override {
    SetWindowTextW(hwnd_, Widen(utf8).c_str());
    FitCaption();
  }
  // The window's font, or a smaller one where the caption would not fit (forms::CaptionSize).
  void FitCaption();
  void SetVisible(bool visible) override {
    if (!visible) GiveUpFocus();
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
  void SetEnabled(bool enabled) override {
    if (!enabled) GiveUpFocus();
    EnableWindow(hwnd_, enabled);
  }
  void SetDefault(bool isDefault) override {
    SendMessageW(hwnd_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  void SetFocus() override { ::SetFocus(hwnd_); }
  void SetPressed(bool pressed) override { SendMessageW(hwnd_, BM_SETSTATE, pressed, 0); }

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  TButton& Control() const { return button_; }

 private:
  // A window with no focused control would get keys as system keys, which the dialog keys
  // ignore; the focus goes to the window itself when its control can no longer hold it.
  void GiveUpFocus() {
    if (GetFocus() == hwnd_) ::SetFocus(GetParent(hwnd_));
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data);

  Window& window_;
  TButton& button_;
  int id_;
  HWND hwnd_ = nullptr;
  HFONT smaller_ = nullptr;  // owned; null while the window's font fits
  Integer fittedWidth_ = -1;
};

}  // namespace forms::win32
