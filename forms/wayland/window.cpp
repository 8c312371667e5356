// A form's native window: an xdg-shell toplevel the program draws itself, and what the user does
// in it.
//
// The compositor places every window: a Wayland client cannot set or even learn where its
// window stands. The layout's place is therefore kept only as the layer's own record; the
// placement rule still sizes a resizable window to a smaller output. The pointer's way in:
// every movement reaches the layer through PointerPlace, which tells the form of each place
// once; while the primary button holds a button down, the movement goes to that button, as on
// the other desktops.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "buffer.h"
#include "button.h"
#include "core/border_icons.h"
#include "core/placement.h"
#include "core/pointer_place.h"
#include "density.h"
#include "desktop.h"
#include "input.h"
#include "seat.h"
#include "title_bar.h"

namespace forms::wayland {

static_assert(ResizeEdge(FramePart::TopLeft) == XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT &&
              ResizeEdge(FramePart::BottomRight) == XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT &&
              ResizeEdge(FramePart::Right) == XDG_TOPLEVEL_RESIZE_EDGE_RIGHT && ResizeEdge(FramePart::Caption) == 0);

class Desktop::Window final : public WindowPeer, public SurfaceClient, public ButtonHost {
 public:
  Window(Desktop& desk, TForm& form)
      : desk_(desk),
        form_(form),
        buffers_(desk.Shm()),
        width_(static_cast<int>(form.ClientWidth())),
        height_(static_cast<int>(form.ClientHeight())),
        kept_{width_, height_} {
    bar_.style = form.BorderStyle;
    bar_.icons = ShownBorderIcons(form.BorderStyle, form.BorderIcons);
    surface_ = wl_compositor_create_surface(desk_.Compositor());
    static const wl_surface_listener listener = {
        .enter = [](void* w, wl_surface*, wl_output* o) { static_cast<Window*>(w)->OutputEntered(o, true); },
        .leave = [](void* w, wl_surface*, wl_output* o) { static_cast<Window*>(w)->OutputEntered(o, false); },
    };
    wl_surface_add_listener(surface_, &listener, this);
    if (desk_.FractionalScales() && desk_.Viewporter()) {
      viewport_ = wp_viewporter_get_viewport(desk_.Viewporter(), surface_);
      fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(desk_.FractionalScales(), surface_);
      static const wp_fractional_scale_v1_listener scaleListener = {
          .preferred_scale =
              [](void* w, wp_fractional_scale_v1*, std::uint32_t scale) {
                static_cast<Window*>(w)->preferredScale_ = static_cast<int>(scale);
                static_cast<Window*>(w)->ScaleChanged();
              },
      };
      wp_fractional_scale_v1_add_listener(fractional_, &scaleListener, this);
    }
    desk_.AddSurface(surface_, this);
  }

  ~Window() override {
    Unmap();
    desk_.RemoveSurface(surface_);
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
  }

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
  void SetVisible(bool v) override {
    if (!v) {
      Unmap();
      return;
    }
    if (toplevel_) return;
    FitOnOutput();
    xdgSurface_ = xdg_wm_base_get_xdg_surface(desk_.WmBase(), surface_);
    static const xdg_surface_listener surfaceListener = {
        .configure = [](void* w, xdg_surface*, std::uint32_t serial) { static_cast<Window*>(w)->Configured(serial); },
    };
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener toplevelListener = {
        .configure =
            [](void* w, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
              auto* self = static_cast<Window*>(w);
              self->pending_ = {width, height, false, false};
              for (auto* s = static_cast<const std::uint32_t*>(states->data);
                   reinterpret_cast<const char*>(s) < static_cast<const char*>(states->data) + states->size; ++s) {
                if (*s == XDG_TOPLEVEL_STATE_MAXIMIZED || *s == XDG_TOPLEVEL_STATE_FULLSCREEN) {
                  self->pending_.maximised = true;
                }
                if (*s == XDG_TOPLEVEL_STATE_ACTIVATED) self->pending_.active = true;
              }
            },
        .close = [](void* w, xdg_toplevel*) { static_cast<Window*>(w)->form_.CloseRequested(); },
        // Version 4: the largest size the window may take on its output, the compositor's
        // frame left out.
        .configure_bounds =
            [](void* w, xdg_toplevel*, std::int32_t width, std::int32_t height) {
              static_cast<Window*>(w)->bounds_ = {width, height};
            },
        .wm_capabilities = nullptr,  // version 5, not bound
    };
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    // The application's name, as its desktop entry's StartupWMClass: the desktop shows its icon.
    xdg_toplevel_set_app_id(toplevel_, Application->Title().c_str());
    xdg_toplevel_set_title(toplevel_, form_.Caption().c_str());
    ApplySizeRange();
    // The compositor's title bar where it offers one; else, or where it answers that the client
    // decorates itself, the backend's own (title_bar.h).
    drawsFrame_ = form_.BorderStyle != bsNone && !desk_.Decorations();
    if (desk_.Decorations() && form_.BorderStyle != bsNone) {
      decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(desk_.Decorations(), toplevel_);
      static const zxdg_toplevel_decoration_v1_listener decorationListener = {
          .configure =
              [](void* w, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
                auto* self = static_cast<Window*>(w);
                const bool own = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
                if (own == self->drawsFrame_) return;
                self->drawsFrame_ = own;
                self->ApplySizeRange();
                self->Invalidate();
              },
      };
      zxdg_toplevel_decoration_v1_add_listener(decoration_, &decorationListener, this);
      zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // The first commit has no buffer: the compositor answers with the window's first size.
    wl_surface_commit(surface_);
    wl_display_flush(desk_.Display());  // the compositor works on the window meanwhile
    configured_ = false;
    dirty_ = true;
    desk_.ReadFonts();
  }
  void InvalidateShape(const TRect&, const std::string&) override { Invalidate(); }
  void FontChanged() override { Invalidate(); }
  // The compositor's frame is its own and unknown; the backend's is its title bar's.
  FrameExtents Frame() const override { return drawsFrame_ ? bar_.Extents() : FrameExtents{}; }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    auto peer = std::make_unique<Button>(desk_, *this, button);
    buttons_.push_back(peer.get());
    return peer;
  }

  // --- ButtonHost ---
  void Invalidate() override { dirty_ = true; }
  // The focus shown is the layer's (ActiveControl): the window only paints it again.
  void FocusOn(const void*) override { Invalidate(); }
  void Forget(const void* button) override {
    std::erase(buttons_, button);
    if (held_ == button) held_ = nullptr;
    Invalidate();
  }

  // --- SurfaceClient ---
  void PointerMoved(wl_fixed_t fx, wl_fixed_t fy) override {
    surfaceX_ = static_cast<Integer>(std::floor(wl_fixed_to_double(fx)));
    surfaceY_ = static_cast<Integer>(std::floor(wl_fixed_to_double(fy)));
    const FrameExtents f = Frame();
    const Integer x = surfaceX_ - f.left, y = surfaceY_ - f.top;
    pointerX_ = x;
    pointerY_ = y;
    const TShiftState shift = desk_.TheSeat().Shift();
    if (held_) {
      held_->PointerDragged(x, y, shift);
      return;
    }
    if (PartAt() != FramePart::Client) {
      pointer_.Left();  // over the frame: out of the client area, as on X11
      return;
    }
    if (pointer_.MovedTo(x, y)) form_.MouseMove(shift, x, y);
  }
  void PointerLeft() override {
    pointer_.Left();
    if (pressedPart_ != FramePart::Client) {
      pressedPart_ = FramePart::Client;
      Invalidate();
    }
  }
  void PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed) override {
    // Only the primary button presses a push button, as on the classic desktop: the others
    // neither press it nor take the focus, and change nothing while it holds one down.
    if (button != BTN_LEFT || !Dispatching()) return;
    if (!held_ && (PartAt() != FramePart::Client || pressedPart_ != FramePart::Client)) {
      FramePressed(serial, pressed);
      return;
    }
    if (pressed) {
      TControl* at = form_.ControlAt(pointerX_, pointerY_);
      for (Button* b : buttons_) {
        if (at && static_cast<TControl*>(&b->Core()) == at) held_ = b;
      }
      if (held_) held_->PointerPressed();
    } else if (Button* released = held_) {
      held_ = nullptr;
      released->PointerReleased(pointerX_, pointerY_);
    }
  }
  void KeyboardEntered() override {
    // The window got the keyboard: the layer decides which button holds it.
    if (TButton* active = form_.ActiveControl(); active && active->Peer()) active->Peer()->SetFocus();
  }
  void Keyboard(std::uint32_t keysym, bool pressed, bool) override {
    const TShiftState shift = desk_.TheSeat().Shift();
    const std::optional<forms::Key> key = KeyFromSymbol(keysym, shift);
    if (!key) return;  // Escape and the arrows do nothing either, as on X11
    if (pressed) {
      form_.KeyDown(*key, shift);
    } else if (*key == forms::Key::Space) {
      form_.KeyUp(*key, shift);
    }
  }
  void ScaleChanged() override {
    int largest = 0;
    for (wl_output* o : outputs_) largest = std::max(largest, desk_.OutputScale(o));
    const int scale = SurfaceScale(viewport_ ? preferredScale_ : 0, largest);
    if (scale == scale_) return;
    scale_ = scale;
    Invalidate();
  }
  void PaintIfDue() override {
    if (!toplevel_ || !configured_ || !dirty_ || frameCallback_) return;
    // Integer scales without a viewport need whole multiples of the scale: ToBuffer gives them.
    const int scale = viewport_ ? scale_ : scale_ / kScaleUnit * kScaleUnit;
    const Size outer = Outer();
    const int bw = std::max(ToBuffer(outer.width, scale), 1), bh = std::max(ToBuffer(outer.height, scale), 1);
    const Buffers::Free buffer = buffers_.Take(bw, bh);
    if (!buffer.pixels) return;  // both held by the compositor: painted once it lets one go
    {
      Canvas canvas(buffer.pixels, bw, bh, scale);
      Paint(canvas);
    }
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    if (drawsFrame_) xdg_surface_set_window_geometry(xdgSurface_, 0, 0, outer.width, outer.height);
    if (viewport_) {
      wp_viewport_set_destination(viewport_, outer.width, outer.height);
    } else {
      wl_surface_set_buffer_scale(surface_, scale / kScaleUnit);
    }
    wl_surface_damage_buffer(surface_, 0, 0, bw, bh);
    static const wl_callback_listener frameListener = {
        .done =
            [](void* w, wl_callback* callback, std::uint32_t) {
              wl_callback_destroy(callback);
              static_cast<Window*>(w)->frameCallback_ = nullptr;
            },
    };
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &frameListener, this);
    wl_surface_commit(surface_);
    dirty_ = false;
  }

 private:
  bool Resizable() const { return form_.BorderStyle == bsSizeable; }

  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };

  // The client sizes the compositor may give: any for a sizeable frame, else the layout's
  // (equal least and largest sizes, so that a tiling compositor floats it). A maximised fixed
  // window takes the compositor's size and draws its layout in the top-left corner, as on X11.
  void ApplySizeRange() {
    if (!toplevel_) return;
    if (Resizable()) {
      xdg_toplevel_set_min_size(toplevel_, 1, 1);
      xdg_toplevel_set_max_size(toplevel_, 0, 0);
    } else {
      const FrameExtents f = Frame();
      const int w = kept_.width + static_cast<int>(f.left + f.right), h = kept_.height + static_cast<int>(f.top + f.bottom);
      xdg_toplevel_set_min_size(toplevel_, w, h);
      xdg_toplevel_set_max_size(toplevel_, w, h);
    }
  }

  // Before the window first shows: a resizable window larger than the output is sized to it by
  // the layer's placement rule; a fixed one keeps its size (the compositor keeps its title bar
  // in view).
  void FitOnOutput() {
    const TRect area = desk_.OutputArea();
    if (area.Width <= 0 || !Resizable()) return;
    const TRect fitted = PlaceOnWorkArea({area.Left, area.Top, width_, height_}, true, {}, area);
    TakeSize({static_cast<int>(fitted.Width), static_cast<int>(fitted.Height)});
  }

  void TakeSize(Size size) {
    if (size.width <= 0 || size.height <= 0 || size == Size{width_, height_}) return;
    width_ = size.width;
    height_ = size.height;
    form_.NativeResized(width_, height_);
    Invalidate();
  }

  void Configured(std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    // Only the backend's own title bar shows whether the window is active or maximised.
    if (drawsFrame_ && (pending_.active != active_ || pending_.maximised != maximised_)) Invalidate();
    active_ = pending_.active;
    maximised_ = pending_.maximised;
    // The compositor sizes the window geometry: with the backend's frame, the frame is in it.
    if (drawsFrame_ && pending_.width > 0 && pending_.height > 0) {
      const FrameExtents f = Frame();
      pending_.width -= static_cast<int>(f.left + f.right);
      pending_.height -= static_cast<int>(f.top + f.bottom);
    }
    if (!configured_ && Resizable() && bounds_.width > 0 && bounds_.height > 0) {
      // Before the first frame, where the compositor tells the room its frame leaves: the
      // placement rule sizes the window to it (the output's size, taken before it was shown,
      // knew nothing of the frame).
      const TRect area{0, 0, bounds_.width, bounds_.height};
      const TRect fitted = PlaceOnWorkArea({0, 0, width_, height_}, true, {}, area);
      TakeSize({static_cast<int>(fitted.Width), static_cast<int>(fitted.Height)});
    }
    if (Resizable()) {
      TakeSize({pending_.width, pending_.height});
    } else if (pending_.maximised && pending_.width > 0 && pending_.height > 0) {
      TakeSize({pending_.width, pending_.height});
    } else {
      TakeSize(kept_);  // restored: the layout's size again
    }
    // A configure that changes nothing drawn (sway sends one more once the window is mapped)
    // paints nothing: a second buffer would be made for it while the compositor holds the first.
    if (!configured_) Invalidate();
    configured_ = true;
  }

  void OutputEntered(wl_output* output, bool entered) {
    entered ? void(outputs_.insert(output)) : void(outputs_.erase(output));
    ScaleChanged();
  }

  void Unmap() {
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (toplevel_) {
      wl_surface_attach(surface_, nullptr, 0, 0);
      wl_surface_commit(surface_);
    }
    decoration_ = nullptr;
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    configured_ = false;
    held_ = nullptr;
    pointer_.Left();
  }

  // The surface's size: the client area, and the frame where the backend draws it.
  Size Outer() const {
    const FrameExtents f = Frame();
    return {width_ + static_cast<int>(f.left + f.right), height_ + static_cast<int>(f.top + f.bottom)};
  }

  FramePart PartAt() const {
    if (!drawsFrame_) return FramePart::Client;
    const Size outer = Outer();
    return bar_.PartAt(surfaceX_, surfaceY_, outer.width, outer.height);
  }

  // A press or release on the backend's frame (FrameButton says what it does).
  void FramePressed(std::uint32_t serial, bool pressed) {
    const FramePart part = PartAt();
    wl_seat* seat = desk_.TheSeat().Native();
    switch (FrameButton(part, pressed, pressedPart_)) {
      case FrameAction::Move: xdg_toplevel_move(toplevel_, seat, serial); break;
      case FrameAction::Resize: xdg_toplevel_resize(toplevel_, seat, serial, ResizeEdge(part)); break;
      case FrameAction::Close: form_.CloseRequested(); break;
      case FrameAction::Minimise: xdg_toplevel_set_minimized(toplevel_); break;
      case FrameAction::Maximise:
        maximised_ ? xdg_toplevel_unset_maximized(toplevel_) : xdg_toplevel_set_maximized(toplevel_);
        break;
      case FrameAction::Redraw: break;
      case FrameAction::None: return;
    }
    Invalidate();  // the icon held down, or let go
  }

  void Paint(Canvas& canvas) {
    if (drawsFrame_) {
      const Size outer = Outer();
      DrawTitleBar(canvas, bar_, outer.width, outer.height, form_.Caption(), active_, pressedPart_, colors_);
      const FrameExtents f = Frame();
      canvas.SetOrigin(f.left, f.top);
      canvas.Clip({0, 0, width_, height_});
    }
    canvas.Fill({0, 0, width_, height_}, desk_.ResolveColor(form_.Color));
    // Shapes have no peer: the window paints them, under its buttons.
    for (const TShape* shape : form_.Shapes()) {
      if (shape->Visible()) DrawShape(canvas, *shape, desk_);
    }
    for (Button* b : buttons_) b->Draw(canvas);
  }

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
  bool dirty_ = true;
  std::vector<Button*> buttons_;  // in creation order: later ones lie on top
  Button* held_ = nullptr;  // by the primary mouse button
  Integer pointerX_ = 0, pointerY_ = 0;
  PointerPlace pointer_;
};

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<Window>(*this, form); }

}  // namespace forms::wayland
