// A button of a form on Wayland: the classic button, mirroring a TButton, drawn by its window.
#pragma once

#include "classic_button.h"
#include "core/form.h"
#include "desktop.h"

namespace forms::wayland {

// What a button asks of the window it is drawn in.
class ButtonHost {
 public:
  virtual ~ButtonHost() = default;
  // Paint again (the whole window: it is small, and drawn in one go).
  virtual void Invalidate() = 0;
  // The button took the keyboard focus (the layer moved it there).
  virtual void FocusOn(const void* button) = 0;
  virtual void Forget(const void* button) = 0;
};

class Desktop::Button final : public ButtonPeer {
 public:
  Button(Desktop& desk, ButtonHost& window, TButton& button);
  ~Button() override { window_.Forget(this); }

  void SetBounds(const TRect&) override { window_.Invalidate(); }
  void SetCaption(const std::string&) override { window_.Invalidate(); }
  void SetVisible(bool) override { window_.Invalidate(); }
  void SetEnabled(bool) override { window_.Invalidate(); }
  void SetDefault(bool) override { window_.Invalidate(); }
  void SetFocus() override { window_.FocusOn(this); }
  void SetPressed(bool v) override {
    spacePressed_ = v;  // drawn pushed in; the click is the layer's, on the key's release
    window_.Invalidate();
  }

  TButton& Core() const { return button_; }
  void Draw(Canvas& canvas);

  // The primary mouse button went down on it: it takes the focus and is held down while the
  // pointer stays over it.
  void PointerPressed();
  // The pointer moved while the primary button holds it (window coordinates).
  void PointerDragged(Integer x, Integer y, TShiftState shift);
  // The primary button was let go: a click when the pointer is over the button where it is now.
  void PointerReleased(Integer x, Integer y);

 private:
  ButtonColors colors_;
  ButtonHost& window_;
  TButton& button_;
  bool spacePressed_ = false;
  bool pointerInside_ = false;  // while held by the pointer
  struct Fit {
    std::string caption;
    Integer own = 0, width = -1;
    int size = 0;
  } fit_;
};

}  // namespace forms::wayland
