// What the user does in a form's window: the pointer (through PointerPlace, or to the button the
// primary button holds down), presses on the backend's own frame, and the keyboard.
#include <linux/input-event-codes.h>

#include <cmath>

#include "input.h"
#include "seat.h"
#include "window.h"

namespace forms::wayland {

static_assert(ResizeEdge(FramePart::TopLeft) == XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT &&
              ResizeEdge(FramePart::BottomRight) == XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT &&
              ResizeEdge(FramePart::Right) == XDG_TOPLEVEL_RESIZE_EDGE_RIGHT && ResizeEdge(FramePart::Caption) == 0);

void Desktop::Window::PointerMoved(wl_fixed_t fx, wl_fixed_t fy) {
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

void Desktop::Window::PointerLeft() {
  pointer_.Left();
  if (pressedPart_ != FramePart::Client) {
    pressedPart_ = FramePart::Client;
    Invalidate();
  }
}

void Desktop::Window::PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed) {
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

void Desktop::Window::KeyboardEntered() {
  // The window got the keyboard: the layer decides which button holds it.
  if (TButton* active = form_.ActiveControl(); active && active->Peer()) active->Peer()->SetFocus();
}

void Desktop::Window::Keyboard(std::uint32_t keysym, bool pressed, bool) {
  const TShiftState shift = desk_.TheSeat().Shift();
  const std::optional<forms::Key> key = KeyFromSymbol(keysym, shift);
  if (!key) return;  // Escape and the arrows do nothing either, as on X11
  if (pressed) {
    form_.KeyDown(*key, shift);
  } else if (*key == forms::Key::Space) {
    form_.KeyUp(*key, shift);
  }
}

FramePart Desktop::Window::PartAt() const {
  if (!drawsFrame_) return FramePart::Client;
  const Size outer = Outer();
  return bar_.PartAt(surfaceX_, surfaceY_, outer.width, outer.height);
}

void Desktop::Window::FramePressed(std::uint32_t serial, bool pressed) {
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

}  // namespace forms::wayland
