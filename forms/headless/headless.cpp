/*
 * The form layer runs here against a pretend desktop, whose windows and buttons draw nothing and
 * log the changes asked of them. Control enters at Run, which hands over to the test's script; the
 * script's pointer, key and close calls check that the window is mapped, then call the form's own
 * handlers, which may call back into the peers. Time moves in Advance, which fires the ticks held
 * in timers_. Peers keep a reference to the Desktop and unregister from it when destroyed, so the
 * Desktop must outlive them.
 */
#include "headless.h"

#include <cstdio>

#include "core/resources.h"

namespace forms::headless {

namespace {
// The mask keeps the low 24 bits, so a colour with higher bits set still gives six digits; 255
// becomes "0000FF".
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
  return buf;
}
}  // namespace

// The log name is put together once, at construction, so the button needs its parent and both
// names by then; a later rename does not show in the log.
class Desktop::Button : public ButtonPeer {
 public:
  Button(Desktop& desk, TButton& button)
      : desk_(desk), name_(button.Parent()->Name + "." + button.Name), bounds_(button.BoundsRect()) {
    ++desk_.buttonsAlive_;
  }
  ~Button() override { --desk_.buttonsAlive_; }
  // Only the sides that differ from the last known bounds are logged: going from Top 40 to 60 with
  // the rest unchanged adds the single line "Top=60", and repeating the same bounds adds none.
  void SetBounds(const TRect& b) override {
    if (b.Left != bounds_.Left) Note("Left=" + std::to_string(b.Left));
    if (b.Top != bounds_.Top) Note("Top=" + std::to_string(b.Top));
    if (b.Width != bounds_.Width) Note("Width=" + std::to_string(b.Width));
    if (b.Height != bounds_.Height) Note("Height=" + std::to_string(b.Height));
    bounds_ = b;
  }
  void SetCaption(const std::string& utf8) override { Note("Caption=" + utf8); }
  void SetVisible(bool v) override { Note(std::string("Visible=") + (v ? "True" : "False")); }
  void SetEnabled(bool v) override { Note(std::string("Enabled=") + (v ? "True" : "False")); }
  void SetDefault(bool v) override { Note(std::string("Default=") + (v ? "True" : "False")); }
  void SetFocus() override { Note("Focus"); }
  void SetPressed(bool v) override { Note(std::string("Pressed=") + (v ? "True" : "False")); }

 private:
  void Note(const std::string& what) {
    if (desk_.options_.log) desk_.log_.push_back(name_ + " " + what);
  }
  Desktop& desk_;
  std::string name_;
  TRect bounds_;
};

// The window enters itself in windows_ under its form's address, which is how Mapped and
// ChangeDensity find it, and leaves on destruction. It reads the form's name, shapes and font when
// it logs, so the form must still be alive then.
class Desktop::Window : public WindowPeer {
 public:
  Window(Desktop& desk, TForm& form) : desk_(desk), form_(form) {
    desk_.windows_[&form_] = this;
    ++desk_.windowsAlive_;
    frame_ = desk_.options_.frame;
  }
  ~Window() override {
    desk_.windows_.erase(&form_);
    --desk_.windowsAlive_;
  }
  void SetCaption(const std::string& utf8) override { Note("Caption=" + utf8); }
  void SetPosition(Integer left, Integer top) override {
    Note("Position=" + std::to_string(left) + "," + std::to_string(top));
  }
  void SetClientSize(Integer w, Integer h) override {
    Note("ClientSize=" + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetVisible(bool v) override {
    // This flag decides whether the user's input gets through, so it is kept even when the log is
    // off.
    mapped_ = v;
    Note(v ? "shown" : "hidden");
  }
  // The brush is read at once instead of at a later repaint, so the log shows the colour and style
  // in force at the moment of the call. The rectangle plays no part.
  void InvalidateShape(const TRect&, const std::string& shapeName) override {
    for (const TShape* s : form_.Shapes()) {
      if (s->Name != shapeName) continue;
      Note("paint " + shapeName + " " + (s->Brush()->Style() == bsSolid ? "bsSolid " : "bsClear ") +
           Hex(s->Brush()->Color()));
    }
  }
  void FontChanged() override { Note("Font.Height=" + std::to_string(form_.Font.Height)); }
  FrameExtents Frame() const override { return frame_; }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    return std::make_unique<Desktop::Button>(desk_, button);
  }
  bool Mapped() const { return mapped_; }

 private:
  void Note(const std::string& what) {
    if (desk_.options_.log) desk_.log_.push_back(form_.Name + " " + what);
  }
  Desktop& desk_;
  TForm& form_;
  FrameExtents frame_;
  bool mapped_ = false;
};

// A handle on an entry in timers_: destroying it erases the entry, which is how a timer is
// stopped, even from inside its own tick.
class Desktop::Timer : public TimerPeer {
 public:
  Timer(Desktop& desk, int id) : desk_(desk), id_(id) {}
  ~Timer() override { desk_.timers_.erase(id_); }

 private:
  Desktop& desk_;
  int id_;
};

Desktop::Desktop(Options options) : options_(std::move(options)) {}

Desktop::~Desktop() = default;

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<Window>(*this, form); }

// The first tick is due one whole interval from now: started at 100 with an interval of 50, it
// runs at 150. Ids only rise, so the map's order is the order of starting, on which Advance relies
// for ties.
std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  const int id = nextTimerId_++;
  timers_[id] = {intervalMs, now_ + intervalMs, std::move(tick)};
  return std::make_unique<Timer>(*this, id);
}

void Desktop::Run(TApplication&) {
  if (user_) user_(*this);
}

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  // The test's resources are searched first, so an entry there hides an embedded one of the same
  // name, even if its data is empty. The view returned points into options_ and lasts no longer
  // than the Desktop.
  const auto it = options_.resources.find(name);
  if (it != options_.resources.end()) return std::string_view(it->second);
  return FindEmbeddedResource(name);
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
  errors_.emplace_back(title, message);
}

bool Desktop::Mapped(const TForm& form) const {
  const auto it = windows_.find(&form);
  return it != windows_.end() && it->second->Mapped();
}

// The clock stops at each due time on the way, so a tick that asks Now sees its own moment and not
// the target. With timers of 30 and 50 started at 0, Advance(100) ticks at 30, 50, 60, 90 and 100.
// Intervals must be positive for a running timer to get past the target.
void Desktop::Advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  for (;;) {
    // The earliest due tick; ties go to the timer started first.
    auto next = timers_.end();
    // The search starts afresh for every tick because the last one may have started or stopped
    // timers, leaving an old iterator invalid.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == timers_.end()) break;
    now_ = next->second.due;
    // The next due time is set before the tick runs, since the entry may be gone afterwards. It
    // counts from the due time, so ticks keep their rhythm.
    next->second.due += next->second.interval;
    std::function<void()> tick = next->second.tick;  // the tick may stop (destroy) its timer
    tick();
  }
  now_ = target;
}

void Desktop::MoveMouse(TForm& form, Integer x, Integer y, TShiftState shift) {
  // The right and bottom edges lie outside: with a client width of 300, x = 299 arrives and x =
  // 300 is dropped. A dropped move leaves pointer_ as it was.
  if (!Mapped(form) || x < 0 || y < 0 || x >= form.ClientWidth() || y >= form.ClientHeight()) return;
  pointer_ = {&form, x, y};
  form.MouseMove(shift, x, y);
}

void Desktop::Click(TForm& form, Integer x, Integer y) {
  if (!Mapped(form)) return;
  // The pointer has to get there first: a control under it sees it arrive before the press.
  if (pointer_.form != &form || pointer_.x != x || pointer_.y != y) MoveMouse(form, x, y);
  // The form's handler for the move may have hidden the window, and then the click has nowhere to
  // land.
  if (!Mapped(form)) return;
  if (auto* button = dynamic_cast<TButton*>(form.ControlAt(x, y))) {
    form.FocusTaken(button);  // a native button takes the focus itself, at the press
    button->Click();
  }
}

void Desktop::PressPointer(TForm& form, Integer x, Integer y) {
  if (!Mapped(form)) return;
  if (pointer_.form != &form || pointer_.x != x || pointer_.y != y) MoveMouse(form, x, y);
  pointerPressed_ = dynamic_cast<TButton*>(form.ControlAt(x, y));
  if (pointerPressed_) form.FocusTaken(pointerPressed_);
}

void Desktop::ReleasePointer(TForm& form, Integer x, Integer y) {
  TButton* pressed = pointerPressed_;
  // Forgotten before any early return, so a release over a hidden window cannot leave a button to
  // be clicked by a later one.
  pointerPressed_ = nullptr;
  if (!Mapped(form)) return;
  if (pointer_.form != &form || pointer_.x != x || pointer_.y != y) MoveMouse(form, x, y);
  // The remembered button is only compared by address until ControlAt returns the same one, so a
  // button removed since the press is not touched.
  if (pressed && pressed == form.ControlAt(x, y)) pressed->Click();
}

// Each half checks the window for itself: if the key going down hides the form, the key coming up
// is dropped.
void Desktop::PressKey(TForm& form, Key key, TShiftState shift) {
  KeyDown(form, key, shift);
  KeyUp(form, key, shift);
}

void Desktop::KeyDown(TForm& form, Key key, TShiftState shift) {
  if (Mapped(form)) form.KeyDown(key, shift);
}

void Desktop::KeyUp(TForm& form, Key key, TShiftState shift) {
  if (Mapped(form)) form.KeyUp(key, shift);
}

void Desktop::CloseBox(TForm& form) {
  if (Mapped(form)) form.CloseRequested();
}

void Desktop::DragResize(TForm& form, Integer clientWidth, Integer clientHeight) {
  if (!Mapped(form) || form.BorderStyle != bsSizeable) return;
  form.NativeResized(clientWidth, clientHeight);
}

void Desktop::ChangeDensity(TForm& form, Integer pixelsPerInch, Integer left, Integer top) {
  // Having a window is enough here; Mapped would turn away a hidden one, which changes density
  // too.
  if (!windows_.count(&form)) return;
  form.ScreenDensityChanged(pixelsPerInch);
  form.NativeMoved(left, top);
}

}  // namespace forms::headless
