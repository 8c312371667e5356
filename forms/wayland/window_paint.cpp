// A form's window painted: its own face into its buffers, paced by the compositor's frames, and
// its buttons brought in step on their sub-surfaces (button.h).
#include <algorithm>

#include "window.h"

namespace forms::wayland {

void Desktop::Window::PaintIfDue() {
  if (!toplevel_ || !configured_) return;
  if (!dirty_ && !buttonsDue_) {
    // A configure that changes nothing drawn still takes a commit: the compositor applies the
    // state it acks only with one (sway shows a window it has just mapped only once the client
    // commits after its second configure, else 200 ms later).
    if (ackedUncommitted_) wl_surface_commit(surface_);
    ackedUncommitted_ = false;
    return;
  }
  // Else the paint's own commit carries the ack, once the frame asked for before is done.
  if (frameCallback_) return;
  // Integer scales without a viewport need whole multiples of the scale: ToBuffer gives them.
  const int scale = viewport_ ? scale_ : scale_ / kScaleUnit * kScaleUnit;
  const FrameExtents f = Frame();
  // Sub-surfaces at whole logical pixels meet the output's pixels only at whole scales (button.h).
  const bool ownSurfaces = scale % kScaleUnit == 0;
  if (!ownSurfaces && (buttonsDue_ || !buttonsOnFace_)) dirty_ = true;
  if (ownSurfaces && buttonsOnFace_) dirty_ = true;  // their place on the face painted over
  buttonsOnFace_ = !ownSurfaces;
  bool buttonsChanged = false;
  buttonsDue_ = false;
  for (Button* b : buttons_) {
    const Button::Update update = b->Bring(f.left, f.top, width_, height_, scale, ownSurfaces);
    buttonsChanged |= update.changed;
    buttonsDue_ |= update.due;
  }
  // A button moved or drawn again needs the window's commit and nothing more: no buffer of the
  // window's, and no frame asked for, so the compositor has nothing to answer.
  if ((dirty_ && PaintFace(scale)) || buttonsChanged || ackedUncommitted_) wl_surface_commit(surface_);
  ackedUncommitted_ = false;
}

bool Desktop::Window::PaintFace(int scale) {
  const Size outer = Outer();
  const int bw = std::max(ToBuffer(outer.width, scale), 1), bh = std::max(ToBuffer(outer.height, scale), 1);
  const Buffers::Free buffer = buffers_.Take(bw, bh);
  if (!buffer.pixels) return false;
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
  dirty_ = false;
  return true;
}

void Desktop::Window::Paint(Canvas& canvas) {
  if (drawsFrame_) {
    const Size outer = Outer();
    DrawTitleBar(canvas, bar_, outer.width, outer.height, form_.Caption(), active_, pressedPart_, colors_);
    const FrameExtents f = Frame();
    canvas.SetOrigin(f.left, f.top);
    canvas.Clip({0, 0, width_, height_});
  }
  canvas.Fill({0, 0, width_, height_}, desk_.ResolveColor(form_.Color));
  // Shapes have no peer: the window paints them, under its buttons' surfaces.
  for (const TShape* shape : form_.Shapes()) {
    if (shape->Visible()) DrawShape(canvas, *shape, desk_);
  }
  if (buttonsOnFace_) {
    for (Button* b : buttons_) b->DrawOn(canvas);
  }
}

}  // namespace forms::wayland
