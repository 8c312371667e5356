// A form's native window on Windows, and what the user does in it.
#pragma once

#include <vector>

#include "core/form.h"
#include "core/placement.h"
#include "desktop.h"

namespace forms::win32 {

// Control ids start above the system's own (IDOK, IDCANCEL, ...): a command the system sends
// with one of those is no button's click.
inline constexpr int kFirstButtonId = 100;

class Desktop::Window : public WindowPeer {
 public:
  Window(Desktop& desk, TForm& form);
  ~Window() override;

  void SetCaption(const std::string& utf8) override { SetWindowTextW(hwnd_, Widen(utf8).c_str()); }
  void SetPosition(Integer left, Integer top) override {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetClientSize(Integer width, Integer height) override;
  void SetVisible(bool visible) override;
  void InvalidateShape(const TRect& bounds, const std::string&) override;
  void FontChanged() override;
  FrameExtents Frame() const override;
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override;

  HWND Handle() const { return hwnd_; }
  HFONT Font() const { return font_; }
  TForm& Form() const { return form_; }
  Desktop& Desk() const { return desk_; }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  Button* ButtonPeerOf(const TButton* button) const;
  Button* ButtonById(int id) const;
  void Paint(HDC dc) const;
  RECT FrameFor(Integer width, Integer height) const;
  void FitClient(Integer width, Integer height);
  void DensityChanged(Integer pixelsPerInch, const RECT& suggested);
  using PlacementRule = TRect (*)(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area,
                                  const TitleBarEnds& ends);
  void FitOnWorkArea(PlacementRule rule);

  Desktop& desk_;
  TForm& form_;
  DWORD style_ = WS_CLIPCHILDREN;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  HWND hwnd_ = nullptr;
  int nextId_ = kFirstButtonId;
  std::vector<Button*> buttons_;
  // While a density change scales the form, the size comes from the suggested rectangle.
  bool changingDensity_ = false;
  friend class Desktop::Button;
};

}  // namespace forms::win32
