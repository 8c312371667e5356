#include "button.h"

#include <algorithm>

#include "density.h"

namespace forms::wayland {

Desktop::Button::Button(Desktop& desk, ButtonHost& window, TButton& button)
    : colors_(ButtonColorsOf(desk)), window_(window), button_(button), buffers_(desk.Shm()) {
  surface_ = wl_compositor_create_surface(desk.Compositor());
  // Synchronised with the window (a sub-surface's default): what it shows changes with the
  // window's commit, so that a move or a new face appears in one frame with the window's own.
  subsurface_ = wl_subcompositor_get_subsurface(desk.Subcompositor(), surface_, window_.Surface());
  // The pointer goes through it to the window, which finds the button under it (ControlAt).
  wl_region* none = wl_compositor_create_region(desk.Compositor());
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
  if (window_.Viewported()) viewport_ = wp_viewporter_get_viewport(desk.Viewporter(), surface_);
  window_.ButtonChanged();
}

Desktop::Button::~Button() {
  window_.Forget(this);
  if (viewport_) wp_viewport_destroy(viewport_);
  wl_subsurface_destroy(subsurface_);
  wl_surface_destroy(surface_);
}

Desktop::Button::Update Desktop::Button::Bring(Integer originX, Integer originY, Integer clientWidth,
                                               Integer clientHeight, int scale, bool ownSurface) {
  const TRect b = button_.BoundsRect();
  const Integer x0 = std::max<Integer>(b.Left, 0), y0 = std::max<Integer>(b.Top, 0);
  const Integer x1 = std::min<Integer>(b.Left + b.Width, clientWidth), y1 = std::min<Integer>(b.Top + b.Height, clientHeight);
  Drawn wanted;
  wanted.valid = true;
  wanted.shown = ownSurface && button_.Visible() && x1 > x0 && y1 > y0;
  if (wanted.shown) {
    wanted.cutX = x0 - b.Left;
    wanted.cutY = y0 - b.Top;
    wanted.width = x1 - x0;
    wanted.height = y1 - y0;
    wanted.scale = scale;
  }
  Update update;
  if (!(wanted == drawn_)) {
    if (!wanted.shown) {
      wl_surface_attach(surface_, nullptr, 0, 0);
      wl_surface_commit(surface_);
    } else if (!Draw({x0, y0, wanted.width, wanted.height}, scale)) {
      update.due = true;
      return update;
    }
    drawn_ = wanted;
    update.changed = true;
  }
  const Integer x = originX + x0, y = originY + y0;
  if (wanted.shown && (!placed_.set || placed_.x != x || placed_.y != y)) {
    wl_subsurface_set_position(subsurface_, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    placed_ = {x, y, true};
    update.changed = true;
  }
  return update;
}

ButtonLook Desktop::Button::Look(int scale) {
  // The caption's size is measured again only when the caption, its font, the width or the scale
  // it is drawn at changes.
  const Integer own = button_.Parent()->Font.CharacterHeight();
  if (fit_.caption != button_.Caption() || fit_.own != own || fit_.width != button_.Width() || fit_.scale != scale) {
    fit_ = {button_.Caption(), own, button_.Width(), scale,
            FittedCaptionSize(button_.Caption(), static_cast<int>(own), button_.Width(), scale)};
  }
  ButtonLook look;
  look.bounds = button_.BoundsRect();
  look.caption = button_.Caption();
  look.captionSize = fit_.size;
  look.pressed = spacePressed_ || pointerInside_;
  look.isDefault = button_.Default();
  // The layer's focus is the one shown: a button greyed out while it held the focus shows none.
  look.focused = button_.Parent()->ActiveControl() == &button_ && button_.CanFocus();
  look.enabled = button_.Enabled();
  return look;
}

void Desktop::Button::DrawOn(Canvas& canvas) {
  if (!button_.Visible()) return;
  const ButtonLook look = Look(canvas.Scale());
  canvas.Clip(look.bounds);
  DrawClassicButton(canvas, look, colors_);
  canvas.Unclip();
}

bool Desktop::Button::Draw(const TRect& shown, int scale) {
  const int bw = std::max(ToBuffer(static_cast<int>(shown.Width), scale), 1);
  const int bh = std::max(ToBuffer(static_cast<int>(shown.Height), scale), 1);
  const Buffers::Free buffer = buffers_.Take(bw, bh);
  if (!buffer.pixels) return false;
  const ButtonLook look = Look(scale);
  {
    // Drawn in the window's coordinates, the part shown at the buffer's top-left corner.
    Canvas canvas(buffer.pixels, bw, bh, scale);
    canvas.SetOrigin(-shown.Left, -shown.Top);
    canvas.Clip(shown);
    DrawClassicButton(canvas, look, colors_);
  }
  wl_surface_attach(surface_, buffer.buffer, 0, 0);
  if (viewport_) {
    wp_viewport_set_destination(viewport_, static_cast<std::int32_t>(shown.Width), static_cast<std::int32_t>(shown.Height));
  } else {
    wl_surface_set_buffer_scale(surface_, scale / kScaleUnit);
  }
  wl_surface_damage_buffer(surface_, 0, 0, bw, bh);
  wl_surface_commit(surface_);
  return true;
}

void Desktop::Button::PointerPressed() {
  // A click gives the button the focus, even one that is no tab stop.
  button_.Parent()->FocusTaken(&button_);
  window_.FocusOn(this);
  pointerInside_ = true;
  Redraw();
}

void Desktop::Button::PointerDragged(Integer x, Integer y, TShiftState shift) {
  // A held button keeps the pointer: it sees the movement even outside itself.
  button_.MouseMove(shift, x - button_.Left(), y - button_.Top());
  const bool inside = button_.BoundsRect().Contains(x, y);
  if (inside != pointerInside_) {
    pointerInside_ = inside;
    Redraw();
  }
}

void Desktop::Button::PointerReleased(Integer x, Integer y) {
  // A click needs the release over the button where it is now: one that moved away from a
  // pointer held still (a timer moved it) is not clicked.
  const bool click = pointerInside_ && button_.BoundsRect().Contains(x, y) && button_.TakesPointer();
  pointerInside_ = false;
  Redraw();
  if (click) button_.Click();
}

}  // namespace forms::wayland
