/*
 * Property setters store a value and pass on only real changes: a button's go to its native peer,
 * when one is attached, and a shape's go to the window as boxes to repaint. Input comes back
 * through Fire, which drops events once the application has terminated. A timer holds a peer just
 * while its conditions for running are met, and Update alone decides that.
 */
#include "components.h"

#include <algorithm>

#include "application.h"
#include "form.h"

namespace forms {

// ---- TComponent ----

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  // Newest first, each removed from the list before it is destroyed.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    // When ~TComponent runs this, the owner's derived part is already gone, so Owner() must give
    // null.
    last->owner_ = nullptr;
  }
}

void TComponent::EndLoad() {
  // Cleared before Loaded runs, since TTimer::Update starts nothing while Loading() is true.
  loading_ = false;
  Loaded();
}

// ---- TControl ----

TControl::TControl(const Ownership& key, TForm* parent) : TComponent(key, parent), parent_(parent) {}

void TControl::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  // Kept because a shape must repaint where it was as well as where it is.
  const TRect old = bounds_;
  bounds_ = bounds;
  BoundsChanged(old);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  VisibleChanged();
  // Comes after the hook, so a button's peer is already updated when the window hears of the
  // change.
  if (parent_) parent_->ControlChanged(*this);
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  EnabledChanged();
  if (parent_) parent_->ControlChanged(*this);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y) { Fire(OnMouseMove, this, shift, x, y); }

// ---- TButton ----

TButton::TButton(const Ownership& key, TForm* parent) : TControl(key, parent) { SetBounds({0, 0, 75, 25}); }

TButton::~TButton() { DetachPeer(); }

void TButton::SetCaption(const std::string& utf8) {
  if (utf8 == caption_) return;
  caption_ = utf8;
  if (peer_) peer_->SetCaption(caption_);
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (peer_) peer_->SetDefault(default_);
}

void TButton::Click() {
  if (!CanFocus()) return;
  Fire(OnClick, this);
}

bool TButton::Focused() const { return Parent() && Parent()->ActiveControl() == this; }

void TButton::AttachPeer(std::unique_ptr<ButtonPeer> peer) { peer_ = std::move(peer); }

void TButton::DetachPeer() { peer_.reset(); }

void TButton::BoundsChanged(const TRect&) {
  if (peer_) peer_->SetBounds(BoundsRect());
}

void TButton::VisibleChanged() {
  if (peer_) peer_->SetVisible(Visible());
}

void TButton::EnabledChanged() {
  if (peer_) peer_->SetEnabled(Enabled());
}

// ---- TPen, TBrush ----

void TPen::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void TPen::Changed() {
  if (OnChange) OnChange();
}

void TBrush::SetColor(TColor c) {
  // The same colour still counts as a change on a clear brush, because the brush turns solid.
  const bool changed = c != color_ || style_ == bsClear;
  color_ = c;
  if (style_ == bsClear) style_ = bsSolid;
  if (changed) Changed();
}

void TBrush::SetStyle(TBrushStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}

void TBrush::Changed() {
  if (OnChange) OnChange();
}

// ---- TShape ----

TShape::TShape(const Ownership& key, TForm* parent) : TControl(key, parent) {
  SetBounds({0, 0, 65, 65});
  pen_.OnChange = [this] { Repaint(BoundsRect()); };
  brush_.OnChange = [this] { Repaint(BoundsRect()); };
}

TRect TShape::CircleBox() const {
  TRect r = BoundsRect();
  // A 65 by 40 control gives side 40: Left moves in by 25 / 2 = 12 and Top stays.
  const Integer side = std::min(r.Width, r.Height);
  r.Left += (r.Width - side) / 2;
  r.Top += (r.Height - side) / 2;
  r.Width = r.Height = side;
  return r;
}

void TShape::BoundsChanged(const TRect& old) {
  Repaint(old);
  Repaint(BoundsRect());
}

void TShape::Repaint(const TRect& box) {
  if (Parent()) Parent()->ShapeChanged(*this, box);
}

// ---- TTimer ----

TTimer::TTimer(const Ownership& key, TComponent* owner) : TComponent(key, owner) {}

TTimer::~TTimer() = default;

void TTimer::SetInterval(Integer ms) {
  if (ms == interval_) return;
  interval_ = ms;
  // Update leaves a running peer alone, so without this reset the old interval would go on.
  peer_.reset();  // a new interval counts from now
  Update();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  const bool had = static_cast<bool>(onTimer_);
  onTimer_ = std::move(handler);
  // Swapping one handler for another keeps the current count, as the tick reads onTimer_ when it
  // fires.
  if (had != static_cast<bool>(onTimer_)) Update();
}

void TTimer::Update() {
  // The classic timer runs exactly while it is enabled, has an interval and has a handler.
  const bool shouldRun = enabled_ && interval_ > 0 && onTimer_ && !Loading() && Application;
  if (!shouldRun) {
    peer_.reset();
  } else if (!peer_) {
    peer_ = Application->Platform().StartTimer(interval_, [this] { Fire(onTimer_, this); });
  }
}

}  // namespace forms
