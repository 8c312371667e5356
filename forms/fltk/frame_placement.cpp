#include "frame_placement.h"

#include <FL/Fl.H>

#include <algorithm>

#include "core/placement.h"
#include "work_area.h"

namespace forms::fltk {

FramePlacement::FramePlacement(TForm& form, Target& target) : form_(form), target_(target) {
  if (WindowManagerRunning()) frameQuery_.emplace(form);
}

void FramePlacement::BeforeMap() {
  framed_ = WindowManagerRunning();
  if (framed_ && !frame_ && frameQuery_) {
    frame_ = frameQuery_->Answer();
    estimated_ = frame_.has_value();
  }
  frameQuery_.reset();
  asked_ = TRect{form_.Left(), form_.Top(), form_.ClientWidth(), form_.ClientHeight()};
  FitOnWorkArea(/*frameFinal=*/!framed_ || (frame_ && !estimated_));
  Place();
}

void FramePlacement::KeepPlaceAfterMap(Fl_Window& window) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  const int x = window.x(), y = window.y(), w = window.w(), h = window.h();
  Fl::screen_xywh(sx, sy, sw, sh, x, y, w, h);
  const int side = window.border() ? 1 : 0, top = window.border() ? 20 : 0;
  if (x - side < sx || y - top < sy || x + w + side > sx + sw || y + h + side > sy + sh) {
    XMoveWindow(fl_display, fl_xid(&window), x, y);
  }
}

void FramePlacement::AfterMap(::Window xid) {
  if (const auto f = ReadFrameExtents(xid)) {
    frame_ = *f;
    estimated_ = false;
  }
  awaitingFrame_ = framed_ && !frame_;
  if (!awaitingFrame_) {
    FitOnWorkArea(/*frameFinal=*/!estimated_);
    Place();
  }
}

void FramePlacement::FrameChanged(::Window xid) {
  const std::optional<FrameExtents> before = frame_;
  frame_ = ReadFrameExtents(xid);
  if (!frame_) return;
  const bool place = awaitingFrame_ || (estimated_ && before != frame_);
  awaitingFrame_ = estimated_ = false;
  if (place) {
    FitOnWorkArea(/*frameFinal=*/true);
    Place();
  }
  asked_.reset();  // the frame is the window manager's own from here on
}

void FramePlacement::WorkAreaChanged() {
  if (awaitingFrame_) return;  // one still waiting for its frame is placed then
  const FrameExtents f = Frame();
  const TRect outer{form_.Left(), form_.Top(), form_.Width(), form_.Height()};
  if (TakeBounds(AfterWorkAreaChange(outer, Resizable(), f, WorkArea()), f)) Place();
}

void FramePlacement::Place() {
  const FrameExtents f = Frame();
  target_.MoveClient(form_.Left() + f.left, form_.Top() + f.top);
}

// The place and size the layer asked for, put on the work area by the layer's rule with the
// frame as far as it is known (none, or the window manager's estimate); the request is kept for
// another go until the frame is final.
void FramePlacement::FitOnWorkArea(bool frameFinal) {
  if (!asked_) return;
  const FrameExtents f = Frame();
  const TRect outer{asked_->Left, asked_->Top, asked_->Width + f.left + f.right, asked_->Height + f.top + f.bottom};
  TakeBounds(PlaceOnWorkArea(outer, Resizable(), f, WorkArea()), f);
  if (frameFinal) asked_.reset();
}

// Gives the window the outer rectangle `outer` with frame `f`: the layer hears of the place and
// client size as after the user's move or resize (Lorvane_1's button then clamps to the new
// size by its own rule). Whether anything changed; the caller places the window.
bool FramePlacement::TakeBounds(const TRect& outer, const FrameExtents& f) {
  const Integer width = std::max(outer.Width - f.left - f.right, Integer{1});
  const Integer height = std::max(outer.Height - f.top - f.bottom, Integer{1});
  const bool moved = outer.Left != form_.Left() || outer.Top != form_.Top();
  const bool sized = width != form_.ClientWidth() || height != form_.ClientHeight();
  if (moved) form_.NativeMoved(outer.Left, outer.Top);
  if (sized) {
    target_.SizeClient(width, height);
    form_.NativeResized(width, height);
  }
  return moved || sized;
}

}  // namespace forms::fltk
