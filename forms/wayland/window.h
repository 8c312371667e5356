// A form's native window: an xdg-shell toplevel the program draws itself, and what the user does
// in it.
//
// The compositor places every window: a Wayland client cannot set or even learn where its
// window stands. The layout's place is therefore kept only as the layer's own record; the
// placement rule still sizes a resizable window to a smaller output. The pointer's way in:
// every movement reaches the layer through PointerPlace, which tells the form of each place
// once; while the primary button holds a button down, the movement goes to that button, as on
// the other desktops.
//
// Its files: window.cpp (the toplevel: made, shown, sized and configured), window_input.cpp (the
// pointer and the keyboard) and window_paint.cpp (the window's face, and its buttons placed on
// it).
#pragma once

#include <set>
#include <vector>

#include "buffer.h"
#include "button.h"
#include "core/pointer_place.h"
#include "density.h"
#include "desktop.h"
#include "title_bar.h"

namespace forms::wayland {

class Desktop::Window final : public WindowPeer, public SurfaceClient, public ButtonHost {
 public:
  Window(Desktop& desk, TForm& form);
  ~Window() override;

  // Shown: the compositor has configured the toplevel; active: it holds the keyboard.
  bool Showing() const { return toplevel_ && configured_; }
  bool Active() const { return active_; }

  // --- WindowPeer ---
  void SetCaption(const std::string& utf8) override {
    if (toplevel_) xdg_toplevel_set_title(toplevel_, utf8.c_str());
    if (drawsFrame_) Invalidate();
  }
  void SetPosition(Integer, Integer) override {}  // the compositor places windows
  void SetClientSize(Integer width, Integer height) override {
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    if (!Resizable()) kept_ = {width_, height_};
    ApplySizeRange();
    Invalidate();
  }
  void SetVisible(bool v) override;
  void InvalidateShape(const TRect&, const std::string&) override { Invalidate(); }
  void FontChanged() override {
    Invalidate();
    for (Button* b : buttons_) b->Redraw();  // captions fitted again
  }
  // The compositor's frame is its own and unknown; the backend's is its title bar's.
  FrameExtents Frame() const override { return drawsFrame_ ? bar_.Extents() : FrameExtents{}; }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    auto peer = std::make_unique<Button>(desk_, *this, button);
    buttons_.push_back(peer.get());
    return peer;
  }

  // --- ButtonHost ---
  void Invalidate() override { dirty_ = true; }
  void ButtonChanged() override { buttonsDue_ = true; }
  // The focus shown is the layer's (ActiveControl): the buttons only draw it again.
  void FocusOn(const void*) override {
    for (Button* b : buttons_) b->Redraw();
  }
  void Forget(const void* button) override {
    std::erase(buttons_, button);
    if (held_ == button) held_ = nullptr;
  }
  wl_surface* Surface() const override { return surface_; }
  bool Viewported() const override { return viewport_ != nullptr; }

  // --- SurfaceClient ---
  void PointerMoved(wl_fixed_t fx, wl_fixed_t fy) override;
  void PointerLeft() override;
  void PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed) override;
  void KeyboardEntered() override;
  void Keyboard(std::uint32_t keysym, bool pressed, bool) override;
  void ScaleChanged() override;
  void PaintIfDue() override;

 private:
  bool Resizable() const { return form_.BorderStyle == bsSizeable; }

  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };

  // The client sizes the compositor may give: any for a sizeable frame, else the layout's
  // (equal least and largest sizes, so that a tiling compositor floats it). A maximised fixed
  // window takes the compositor's size and draws its layout in the top-left corner, as on X11.
  void ApplySizeRange();

  // Before the window first shows: a resizable window larger than the output is sized to it by
  // the layer's placement rule; a fixed one keeps its size (the compositor keeps its title bar
  // in view).
  void FitOnOutput();

  void TakeSize(Size size);

  void Configured(std::uint32_t serial);

  void OutputEntered(wl_output* output, bool entered);

  void Unmap();

  // The surface's size: the client area, and the frame where the backend draws it.
  Size Outer() const {
    const FrameExtents f = Frame();
    return {width_ + static_cast<int>(f.left + f.right), height_ + static_cast<int>(f.top + f.bottom)};
  }

  FramePart PartAt() const;

  // A press or release on the backend's frame (FrameButton says what it does).
  void FramePressed(std::uint32_t serial, bool pressed);

  // Paints the window's own face (the frame where the backend draws it, the client area and its
  // shapes: the buttons lie on it) into a new buffer and asks for the frame that paces the next;
  // false when the compositor still holds both buffers (painted once it lets one go).
  bool PaintFace(int scale);

  void Paint(Canvas& canvas);

  Desktop& desk_;
  TForm& form_;
  Buffers buffers_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  wl_callback* frameCallback_ = nullptr;
  std::set<wl_output*> outputs_;
  int preferredScale_ = 0;
  int scale_ = kScaleUnit;
  int width_, height_;
  Size kept_;  // the client size a window that is not sizeable keeps
  Size bounds_;  // the compositor's bounds for the window, where it says (0: unknown)
  struct {
    int width = 0, height = 0;
    bool maximised = false, active = false;
  } pending_;
  bool maximised_ = false, active_ = false;
  bool drawsFrame_ = false;  // the backend draws the title bar and border
  TitleBar bar_;
  ButtonColors colors_ = ButtonColorsOf(desk_);
  FramePart pressedPart_ = FramePart::Client;  // a border icon held down
  Integer surfaceX_ = 0, surfaceY_ = 0;
  bool configured_ = false;
  bool dirty_ = true;  // the window's own face is to be painted again
  bool ackedUncommitted_ = false;  // a configure acked that no commit has applied yet
  bool buttonsDue_ = false;  // a button is to be placed or drawn again
  bool buttonsOnFace_ = false;  // drawn on the window's own buffer (a fractional scale), not their own
  std::vector<Button*> buttons_;  // in creation order: later ones lie on top
  Button* held_ = nullptr;  // by the primary mouse button
  Integer pointerX_ = 0, pointerY_ = 0;
  PointerPlace pointer_;
};

}  // namespace forms::wayland
