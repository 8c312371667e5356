// A button of a form on Wayland: the classic button, mirroring a TButton, on a surface of its own
// (a wl_subsurface of its window's) with buffers of its own. A button the layer moves is only
// placed again: the window commits its surface with no new buffer and asks for no frame, so a
// jumping button wakes the program for its timer's ticks alone, not for a buffer released or a
// frame done besides. Its surface takes no input: the pointer is the window's.
//
// A sub-surface stands on whole logical pixels, which at a fractional scale (1.5) may fall
// between the output's pixels: the compositor would then stretch the button's buffer by a
// fraction of a pixel and blur its lines. At such scales the window draws its buttons on its
// own buffer instead, crisp, and paints again for every move.
#pragma once

#include "buffer.h"
#include "classic_button.h"
#include "core/form.h"
#include "desktop.h"

struct wl_subsurface;
struct wp_viewport;

namespace forms::wayland {

// What a button asks of the window it lies on.
class ButtonHost {
 public:
  virtual ~ButtonHost() = default;
  // The window's own face is to be painted again (the buttons lie on it, each on its surface).
  virtual void Invalidate() = 0;
  // A button changed: it is placed or drawn again on the next turn of the loop.
  virtual void ButtonChanged() = 0;
  // The button took the keyboard focus (the layer moved it there).
  virtual void FocusOn(const void* button) = 0;
  virtual void Forget(const void* button) = 0;
  // The window's surface, which the button's lies on; whether the window's is scaled through a
  // viewport (fractional scales), as the button's then is too.
  virtual wl_surface* Surface() const = 0;
  virtual bool Viewported() const = 0;
};

class Desktop::Button final : public ButtonPeer {
 public:
  Button(Desktop& desk, ButtonHost& window, TButton& button);
  ~Button() override;

  void SetBounds(const TRect&) override { window_.ButtonChanged(); }  // placed, or drawn at its new size
  void SetCaption(const std::string&) override { Redraw(); }
  void SetVisible(bool) override { window_.ButtonChanged(); }
  void SetEnabled(bool) override { Redraw(); }
  void SetDefault(bool) override { Redraw(); }
  void SetFocus() override { window_.FocusOn(this); }
  void SetPressed(bool v) override {
    spacePressed_ = v;  // drawn pushed in; the click is the layer's, on the key's release
    Redraw();
  }

  TButton& Core() const { return button_; }
  // Its face is to be drawn again (the focus or the colours changed).
  void Redraw() {
    drawn_.valid = false;
    window_.ButtonChanged();
  }
  // Brings the button's surface in step with the button: shown where it lies in the window's
  // client area (at origin in the window's surface, cut at the client area's size), drawn again
  // only when its face, its size or the scale changed. Says whether anything of it changed, which
  // the window's next commit shows; a face that cannot be drawn yet (both buffers still held by
  // the compositor) is kept due. Without ownSurface the surface is hidden: the window draws the
  // button itself (DrawOn).
  struct Update {
    bool changed = false, due = false;
  };
  Update Bring(Integer originX, Integer originY, Integer clientWidth, Integer clientHeight, int scale,
               bool ownSurface);
  // Draws the button on its window's canvas, where it lies.
  void DrawOn(Canvas& canvas);

  // The primary mouse button went down on it: it takes the focus and is held down while the
  // pointer stays over it.
  void PointerPressed();
  // The pointer moved while the primary button holds it (window coordinates).
  void PointerDragged(Integer x, Integer y, TShiftState shift);
  // The primary button was let go: a click when the pointer is over the button where it is now.
  void PointerReleased(Integer x, Integer y);

 private:
  ButtonLook Look(int scale);
  bool Draw(const TRect& shown, int scale);

  ButtonColors colors_;
  ButtonHost& window_;
  TButton& button_;
  Buffers buffers_;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  bool spacePressed_ = false;
  bool pointerInside_ = false;  // while held by the pointer
  // What the surface shows: the part of the button in the client area (button coordinates of
  // its top-left corner, and its size), where it lies, at which scale; and whether it is shown.
  struct Drawn {
    bool valid = false, shown = false;
    Integer cutX = 0, cutY = 0, width = 0, height = 0;
    int scale = 0;
    bool operator==(const Drawn&) const = default;
  } drawn_;
  struct {
    Integer x = 0, y = 0;
    bool set = false;
  } placed_;
  struct Fit {
    std::string caption;
    Integer own = 0, width = -1;
    int scale = 0, size = 0;
  } fit_;
};

}  // namespace forms::wayland
