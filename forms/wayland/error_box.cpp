// The message box for an exception that escaped a handler: an error sign, the message and an OK
// button, a toplevel of its own. The button, the close box, Enter, Space and Escape dismiss it;
// the program's windows take no input meanwhile, and its timers run on.
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>

#include "buffer.h"
#include "classic_button.h"
#include "density.h"
#include "desktop.h"

namespace forms::wayland {

namespace {

// The text starts to the right of the sign, at 12 + 32 + 12 = 56.
constexpr int kMargin = 12, kIcon = 32, kTextLeft = kMargin + kIcon + kMargin;
constexpr int kMaxTextWidth = 360, kFontSize = 11;
constexpr int kButtonWidth = 75, kButtonHeight = 23;

// The box only records what happens to it: input sets done_, which the loop in Desktop::ShowError
// polls through Done, and whatever changes its look sets dirty_, which PaintIfDue turns into a new
// frame. Its size is fixed by Measure before any protocol object exists.
class ErrorBox final : public SurfaceClient {
 public:
  ErrorBox(Desktop& desk, const std::string& title, const std::string& message)
      : desk_(desk), message_(message), colors_(ButtonColorsOf(desk)), buffers_(desk.Shm()) {
    // Must come first: the size limits set below are taken from the width_ and height_ computed
    // here.
    Measure();
    surface_ = wl_compositor_create_surface(desk_.Compositor());
    xdgSurface_ = xdg_wm_base_get_xdg_surface(desk_.WmBase(), surface_);
    static const xdg_surface_listener surfaceListener = {
        .configure =
            [](void* b, xdg_surface* s, std::uint32_t serial) {
              // The configure has to be acknowledged before the commit that answers it, which
              // PaintIfDue makes later.
              xdg_surface_ack_configure(s, serial);
              static_cast<ErrorBox*>(b)->configured_ = true;
              static_cast<ErrorBox*>(b)->dirty_ = true;
            },
    };
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    // The size the compositor proposes is ignored, as the box keeps its measured one. libwayland
    // aborts on an event whose handler is null, so the two null entries require xdg_wm_base to be
    // bound below version 4, where those events begin.
    static const xdg_toplevel_listener toplevelListener = {
        .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
        .close = [](void* b, xdg_toplevel*) { static_cast<ErrorBox*>(b)->done_ = true; },
        .configure_bounds = nullptr,
        .wm_capabilities = nullptr,
    };
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_app_id(toplevel_, Application ? Application->Title().c_str() : title.c_str());
    xdg_toplevel_set_title(toplevel_, title.c_str());
    // Equal minimum and maximum sizes make the toplevel fixed in size.
    xdg_toplevel_set_min_size(toplevel_, width_, height_);
    xdg_toplevel_set_max_size(toplevel_, width_, height_);
    if (desk_.Decorations()) {
      decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(desk_.Decorations(), toplevel_);
      zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    desk_.AddSurface(surface_, this);
    // A commit with no buffer asks for the first configure; xdg-shell forbids attaching a buffer
    // before that arrives.
    wl_surface_commit(surface_);
  }
  ~ErrorBox() override {
    // Taken off the desktop first, so no event is routed to a box half destroyed. The protocol
    // then sets the order: decoration before toplevel, toplevel before xdg_surface, and that
    // before the wl_surface.
    desk_.RemoveSurface(surface_);
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdgSurface_);
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    wl_surface_destroy(surface_);
    wl_display_flush(desk_.Display());
  }

  bool Done() const { return done_; }

  void PointerMoved(wl_fixed_t x, wl_fixed_t y) override {
    // Rounded down, not towards zero: -0.5 becomes -1 and stays outside the box, where a plain
    // cast would give 0.
    x_ = static_cast<Integer>(std::floor(wl_fixed_to_double(x)));
    y_ = static_cast<Integer>(std::floor(wl_fixed_to_double(y)));
    // While the button is held, it springs up when the pointer is dragged off it and sinks again
    // when the pointer returns.
    if (held_) Press(Ok().Contains(x_, y_));
  }
  void PointerLeft() override {}
  void PointerButton(std::uint32_t, std::uint32_t button, bool pressed) override {
    if (button != BTN_LEFT) return;
    if (pressed && Ok().Contains(x_, y_)) {
      held_ = true;
      Press(true);
    } else if (!pressed && held_) {
      held_ = false;
      Press(false);
      // Only a press that began on the button and ends on it dismisses the box; dragging off
      // before letting go cancels.
      if (Ok().Contains(x_, y_)) done_ = true;
    }
  }
  void Keyboard(std::uint32_t keysym, bool pressed, bool) override {
    if (!pressed) return;
    if (keysym == XKB_KEY_Return || keysym == XKB_KEY_KP_Enter || keysym == XKB_KEY_space || keysym == XKB_KEY_Escape) {
      done_ = true;
    }
  }
  void ScaleChanged() override { dirty_ = true; }
  void PaintIfDue() override {
    // Nothing may be drawn before the first configure, and a pending frame callback holds painting
    // back to one frame per compositor cycle.
    if (!configured_ || !dirty_ || frameCallback_) return;
    const Buffers::Free buffer = buffers_.Take(width_, height_);
    // With no buffer to draw into, dirty_ stays set, so a later call tries again.
    if (!buffer.pixels) return;
    {
      // The inner block ends the canvas's life before the buffer is handed to the compositor.
      Canvas canvas(buffer.pixels, width_, height_, kScaleUnit);
      Paint(canvas);
    }
    wl_surface_attach(surface_, buffer.buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
    static const wl_callback_listener frameListener = {
        .done =
            [](void* b, wl_callback* callback, std::uint32_t) {
              wl_callback_destroy(callback);
              static_cast<ErrorBox*>(b)->frameCallback_ = nullptr;
            },
    };
    // Requested before the commit, because the callback belongs to the state that this commit
    // applies.
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &frameListener, this);
    wl_surface_commit(surface_);
    dirty_ = false;
  }

 private:
  // A 172 by 93 box puts the button at left (172 - 75) / 2 = 48 and top 93 - 12 - 23 = 58.
  TRect Ok() const { return {(width_ - kButtonWidth) / 2, height_ - kMargin - kButtonHeight, kButtonWidth, kButtonHeight}; }
  void Press(bool pressed) {
    // Pointer motion calls this repeatedly; only a real change costs a repaint.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    dirty_ = true;
  }

  void Measure() {
    lines_ = WrapText(message_, kFontSize, kMaxTextWidth);
    Integer textWidth = 0;
    for (const std::string& line : lines_) textWidth = std::max(textWidth, TextWidth(line, kFontSize));
    const int textHeight = static_cast<int>(LineHeight(kFontSize) * static_cast<Integer>(lines_.size()));
    const int body = std::max(kIcon, textHeight);
    // Text shorter than the sign is centred beside it: at a height of 14, body is 32 and the text
    // starts at 12 + 9 = 21. Taller text starts at the margin and makes the box grow.
    textTop_ = kMargin + (body - textHeight) / 2;
    textWidth_ = static_cast<int>(textWidth);
    // A text width of 100 gives 56 + 100 + 12 + 4 = 172; below 27 the button and its margins set
    // the minimum of 99.
    width_ = std::max(kTextLeft + textWidth_ + kMargin + 4, kButtonWidth + 2 * kMargin);
    height_ = kMargin + body + 14 + kButtonHeight + kMargin;
  }

  void Paint(Canvas& canvas) {
    canvas.Fill({0, 0, width_, height_}, colors_.face);
    // The error sign: a white cross on a red disc.
    canvas.Ellipse({kMargin, kMargin, kIcon, kIcon}, true, {255, 0, 0}, 0);
    canvas.Ellipse({kMargin, kMargin, kIcon, kIcon}, false, {128, 0, 0}, 1);
    // The arms run from 22 to 33 in both directions, ten pixels inside the disc's edges at 12 and
    // 43.
    canvas.Line(kMargin + 10, kMargin + 10, kMargin + kIcon - 11, kMargin + kIcon - 11, 3, {255, 255, 255});
    canvas.Line(kMargin + kIcon - 11, kMargin + 10, kMargin + 10, kMargin + kIcon - 11, 3, {255, 255, 255});
    // Paragraph wraps the message anew, so this width must not be less than the widest measured
    // line, or the text could take more lines than height_ allows for.
    canvas.Paragraph(message_, kFontSize, {kTextLeft, textTop_, textWidth_ + 1, height_}, colors_.text);
    ButtonLook ok;
    ok.bounds = Ok();
    ok.caption = "OK";
    ok.captionSize = kFontSize;
    ok.pressed = pressed_;
    ok.isDefault = true;
    ok.focused = true;
    DrawClassicButton(canvas, ok, colors_);
  }

  Desktop& desk_;
  std::string message_;
  ButtonColors colors_;
  Buffers buffers_;
  std::vector<std::string> lines_;
  int width_ = 0, height_ = 0, textTop_ = 0, textWidth_ = 0;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wl_callback* frameCallback_ = nullptr;
  bool configured_ = false, dirty_ = true, done_ = false, held_ = false, pressed_ = false;
  Integer x_ = 0, y_ = 0;
};

}  // namespace

void Desktop::ShowError(const std::string& title, const std::string& message) {
  // One box at a time: an error raised while one is up (by a timer's handler, say) is only
  // written to stderr, where the layer has already put it, instead of piling boxes up.
  if (modal_) return;
  // Comes before the box is built, since its constructor already measures text.
  ReadFonts();
  ErrorBox box(*this, title, message);
  modal_ = &box;
  // The loop also ends on this flag, so a value left from earlier would close the box at once.
  endModal_ = false;
  while (!box.Done() && !endModal_) Turn();
  modal_ = nullptr;
}

}  // namespace forms::wayland
