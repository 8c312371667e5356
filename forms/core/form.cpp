/*
 * Turns a window class into a live window and keeps its state in step with the native one. Build
 * runs first: it reads the layout, has the components created, then makes the native window and
 * the button peers. Until then peer_ is null, so the setters only store their values, which lets
 * the layout builder call them. Afterwards the backend reports input through MouseMove, KeyDown,
 * KeyUp and the Native functions, which update the state or end in event handlers. The focus,
 * keyboard and visibility code share active_ and pressed_, which point at buttons the form owns.
 */
#include "form.h"

#include <algorithm>
#include <cctype>

#include "application.h"
#include "layout_builder.h"

namespace forms {

TForm::TForm() = default;

TForm::~TForm() {
  // Cleared while the buttons still exist, so neither pointer dangles during the teardown.
  active_ = pressed_ = nullptr;
  DestroyComponents();  // button peers go before the window's peer
  peer_.reset();
}

// Publish is pure virtual here, so this work cannot sit in the constructor: the derived class's
// override is reachable only once the object is complete.
void TForm::Build() {
  Publisher published(this);
  Publish(published);
  className_ = published.className_;
  std::string resource = className_;
  // The lookup name is the class name in capitals: TForm1 becomes TFORM1.
  for (char& c : resource) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  Backend& backend = Application->Platform();
  const std::optional<std::string_view> text = backend.ResourceData(resource);
  if (!text) throw ELayoutError(resource, 0, "the program carries no layout resource of that name");
  const LayoutObject root = ReadLayout(*text, resource);
  const Integer screenPixelsPerInch = LayoutDensity(backend.ScreenPixelsPerInch());
  LayoutBuilder(*this, published, resource, screenPixelsPerInch).Build(root);
  // The builder has already scaled the sizes to this density; a later ChangeScale starts from it.
  currentPixelsPerInch_ = screenPixelsPerInch;

  // Made only after the whole layout has been applied, so a layout error is thrown before any
  // native window exists.
  peer_ = backend.MakeWindow(*this);
  for (TControl* control : Controls()) {
    if (auto* button = dynamic_cast<TButton*>(control)) button->AttachPeer(peer_->MakeButton(*button));
  }
  // Ends the loading state the builder began on each component, before the OnCreate handler can
  // use them.
  for (const auto& component : Components()) component->EndLoad();
  Fire(OnCreate, this);
}

// ---- Bounds ----

void TForm::SetLeft(Integer v) {
  left_ = v;
  if (peer_) peer_->SetPosition(left_, top_);
}

void TForm::SetTop(Integer v) {
  top_ = v;
  if (peer_) peer_->SetPosition(left_, top_);
}

// Before the native window exists the frame counts as zero and this equals the client width. With
// a frame of 4 pixels on each side, a client width of 300 gives 308.
Integer TForm::Width() const {
  const FrameExtents f = peer_ ? peer_->Frame() : FrameExtents{};
  return clientWidth_ + f.left + f.right;
}

Integer TForm::Height() const {
  const FrameExtents f = peer_ ? peer_->Frame() : FrameExtents{};
  return clientHeight_ + f.top + f.bottom;
}

void TForm::SetWidth(Integer v) {
  const FrameExtents f = peer_ ? peer_->Frame() : FrameExtents{};
  SetClientWidth(v - f.left - f.right);
}

void TForm::SetHeight(Integer v) {
  const FrameExtents f = peer_ ? peer_->Frame() : FrameExtents{};
  SetClientHeight(v - f.top - f.bottom);
}

void TForm::SetClientWidth(Integer v) {
  // An outer width smaller than the frame arrives here as a negative number and is held at 0.
  clientWidth_ = std::max(v, Integer{0});
  if (peer_) peer_->SetClientSize(clientWidth_, clientHeight_);
}

void TForm::SetClientHeight(Integer v) {
  clientHeight_ = std::max(v, Integer{0});
  if (peer_) peer_->SetClientSize(clientWidth_, clientHeight_);
}

// Only records the position: the desktop has already moved the window, so nothing is sent back to
// the peer.
void TForm::NativeMoved(Integer left, Integer top) {
  left_ = left;
  top_ = top;
}

void TForm::NativeResized(Integer clientWidth, Integer clientHeight) {
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

// Going from 96 to 120 (M = 120, D = 96) turns a client width of 300 into 375. The early return
// also keeps zero from being a divisor.
void TForm::ChangeScale(Integer M, Integer D) {
  if (M <= 0 || D <= 0 || M == D) return;
  currentPixelsPerInch_ = MulDiv(currentPixelsPerInch_, M, D);
  Font.Height = MulDiv(Font.Height, M, D);
  clientWidth_ = MulDiv(clientWidth_, M, D);
  clientHeight_ = MulDiv(clientHeight_, M, D);
  if (peer_) {
    peer_->SetClientSize(clientWidth_, clientHeight_);
    peer_->FontChanged();
  }
  for (TControl* control : Controls()) {
    const TRect& b = control->BoundsRect();
    // All four numbers are worked out from the old bounds before SetBounds stores any of them.
    control->SetBounds({MulDiv(b.Left, M, D), MulDiv(b.Top, M, D), MulDiv(b.Width, M, D), MulDiv(b.Height, M, D)});
  }
}

void TForm::ScreenDensityChanged(Integer pixelsPerInch) {
  ChangeScale(LayoutDensity(pixelsPerInch), currentPixelsPerInch_);
}

void TForm::SetCaption(const std::string& utf8) {
  if (utf8 == caption_) return;
  caption_ = utf8;
  if (peer_) peer_->SetCaption(caption_);
}

void TForm::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (peer_) peer_->SetVisible(visible_);
  // A window shown without a focused button starts at its first tab stop; one shown again keeps
  // the focus it had.
  if (visible_ && !active_) Focus(NextTabStop(nullptr, true));
}

void TForm::Close() {
  if (Application && Application->MainForm() == this) Application->Terminate();
  else Hide();
}

// ---- Controls ----

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> out;
  for (const auto& c : Components()) {
    if (auto* control = dynamic_cast<TControl*>(c.get())) out.push_back(control);
  }
  return out;
}

std::vector<const TShape*> TForm::Shapes() const {
  std::vector<const TShape*> out;
  for (const auto& c : Components()) {
    if (auto* shape = dynamic_cast<const TShape*>(c.get())) out.push_back(shape);
  }
  return out;
}

void TForm::ControlChanged(TControl& control) {
  // A hidden or disabled control loses the keyboard focus, and is let go if Space held it.
  if (&control == pressed_ && !pressed_->CanFocus()) ReleasePressed();
  // The focus is not handed on to another button; the next Tab then starts from the first stop.
  if (&control == active_ && !active_->CanFocus()) active_ = nullptr;
}

void TForm::ShapeChanged(const TShape& shape, const TRect& box) {
  if (peer_) peer_->InvalidateShape(box, shape.Name);
}

// ---- Input ----

TControl* TForm::ControlAt(Integer x, Integer y) const {
  const std::vector<TControl*> controls = Controls();
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    // The topmost visible control at the point decides alone: if it takes no pointer input the
    // result is null, even with a willing control beneath it.
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return (*it)->TakesPointer() ? *it : nullptr;
  }
  return nullptr;
}

TControl* TForm::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (!Dispatching()) return nullptr;
  if (TControl* target = ControlAt(x, y)) {
    // The control gets coordinates relative to its own corner: (50, 25) over a control at (40, 20)
    // becomes (10, 5).
    target->MouseMove(shift, x - target->Left(), y - target->Top());
    return target;
  }
  Fire(OnMouseMove, this, shift, x, y);
  return nullptr;
}

void TForm::SetActiveControl(TButton* control) { Focus(control); }

// Null clears the focus. A held button is released before active_ changes, so its later KeyUp
// finds nothing to click.
void TForm::Focus(TButton* control) {
  if (control && !control->CanFocus()) return;
  if (control != pressed_) ReleasePressed();
  active_ = control;
  if (active_ && active_->Peer()) active_->Peer()->SetFocus();
}

void TForm::FocusTaken(TButton* control) {
  if (control != pressed_) ReleasePressed();
  active_ = control;
}

void TForm::ReleasePressed() {
  TButton* released = pressed_;
  // Cleared before the peer is called, so a nested call finds nothing left to release.
  pressed_ = nullptr;
  if (released && released->Peer()) released->Peer()->SetPressed(false);
}

void TForm::CloseRequested() {
  if (Dispatching()) Close();
}

TButton* TForm::NextTabStop(TButton* from, bool forward) const {
  std::vector<TButton*> stops;
  for (TControl* c : Controls()) {
    auto* b = dynamic_cast<TButton*>(c);
    if (b && b->TabStop() && b->CanFocus()) stops.push_back(b);
  }
  if (stops.empty()) return nullptr;
  // The stable sort keeps creation order among buttons with equal TabOrder.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const TButton* a, const TButton* b) { return a->TabOrder() < b->TabOrder(); });
  const auto at = std::find(stops.begin(), stops.end(), from);
  if (at == stops.end()) return forward ? stops.front() : stops.back();
  const std::size_t i = static_cast<std::size_t>(at - stops.begin());
  const std::size_t n = stops.size();
  // Adding n before subtracting keeps the unsigned index from going below zero: with three stops,
  // backwards from 0 gives (0 + 3 - 1) % 3 = 2.
  return stops[forward ? (i + 1) % n : (i + n - 1) % n];
}

TButton* TForm::EnterTarget() const {
  if (active_ && active_->CanFocus()) return active_;
  for (TControl* c : Controls()) {
    auto* b = dynamic_cast<TButton*>(c);
    if (b && b->Default() && b->CanFocus()) return b;
  }
  return nullptr;
}

bool TForm::KeyDown(Key key, TShiftState shift) {
  if (!Dispatching()) return false;
  switch (key) {
    case Key::Tab:
      Focus(NextTabStop(active_, (shift & ssShift) == 0));
      return true;
    case Key::Space:
      if (!active_) return false;
      if (!pressed_) {  // a repeat of the held key changes nothing
        pressed_ = active_;
        if (pressed_->Peer()) pressed_->Peer()->SetPressed(true);
      }
      return true;
    case Key::Enter:
      if (TButton* target = EnterTarget()) {
        target->Click();
        return true;
      }
      return false;
    case Key::AltF4:
      Close();
      return true;
  }
  return false;
}

bool TForm::KeyUp(Key key, TShiftState) {
  if (key != Key::Space || !pressed_) return false;
  // Still the focused button: anything that moved the focus or took the button away let it go.
  TButton* released = pressed_;
  // Released before the click, so the handler runs with the button up and may itself move the
  // focus.
  ReleasePressed();
  released->Click();
  return true;
}

}  // namespace forms
