#include "fltk_desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xresource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "classic_button.h"
#include "core/resources.h"
#include "error_box.h"
#include "window_manager.h"

// These windows take no typed text, so they need no input method. FLTK 1.3 opens one with the
// display all the same, for which Xlib reads its locale database and a compose table: a fifth of
// the work of starting up, and some 200 KiB of memory. The program declines it here (this
// definition takes the place of Xlib's); FLTK then reads keys as plain key events, which is all
// the keyboard rules need.
XIM XOpenIM(Display*, XrmDatabase, char*, char*) { return nullptr; }

namespace {
void IgnoreWarning(const char*, ...) {}
}  // namespace

namespace forms::fltk {

namespace {

Fl_Color ToFl(Rgb c) { return fl_rgb_color(c.r, c.g, c.b); }

// The modifier keys and mouse buttons held, from an X event's state.
TShiftState ShiftFromX(unsigned state) {
  TShiftState out = 0;
  if (state & ShiftMask) out |= ssShift;
  if (state & Mod1Mask) out |= ssAlt;
  if (state & ControlMask) out |= ssCtrl;
  if (state & Button1Mask) out |= ssLeft;
  if (state & Button2Mask) out |= ssMiddle;
  if (state & Button3Mask) out |= ssRight;
  return out;
}

TShiftState ShiftState() {
  const int s = Fl::event_state();
  TShiftState out = 0;
  if (s & FL_SHIFT) out |= ssShift;
  if (s & FL_ALT) out |= ssAlt;
  if (s & FL_CTRL) out |= ssCtrl;
  if (s & FL_BUTTON1) out |= ssLeft;
  if (s & FL_BUTTON2) out |= ssMiddle;
  if (s & FL_BUTTON3) out |= ssRight;
  return out;
}

// FLTK draws "@..." in labels as symbols; doubled, the '@' shows as itself. '&' marks the
// accelerator letter as on the classic desktop, so it is left alone.
std::string LabelText(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

Fl_Font FontFace(const TFont& font) {
  Fl_Font face = FL_HELVETICA;
  if (font.Name.find("Courier") != std::string::npos)
    face = FL_COURIER;
  else if (font.Name.find("Times") != std::string::npos)
    face = FL_TIMES;
  if (font.Bold) face += FL_BOLD;
  if (font.Italic) face += FL_ITALIC;
  return face;
}

// FLTK sizes are pixel heights of the characters, as a negative layout height is; a positive
// one counts the cell with its leading, about a fifth more.
Fl_Fontsize FontSize(const TFont& font) {
  return static_cast<Fl_Fontsize>(font.Height < 0 ? -font.Height : MulDiv(font.Height, 5, 6));
}

// The strings of an XPM picture written as C source, in order.
std::vector<std::string> XpmLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open + 1)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    lines.emplace_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return lines;
}

ButtonColors ButtonColorsOf(const Backend& desk) {
  return {ToFl(desk.ResolveColor(clBtnFace)), ToFl(desk.ResolveColor(clBtnText)),
          ToFl(desk.ResolveColor(clBtnHighlight)), ToFl(desk.ResolveColor(clBtnShadow)),
          ToFl(desk.ResolveColor(cl3DDkShadow))};
}

class NativeButton final : public ClassicButton, public ButtonPeer {
 public:
  NativeButton(Desktop& desk, Fl_Group& window, TButton& button)
      : ClassicButton(button.Left(), button.Top(), button.Width(), button.Height(), ButtonColorsOf(desk)),
        button_(button) {
    const TFont& font = button.Parent()->Font;
    labelfont(FontFace(font));
    labelsize(FontSize(font));
    align(FL_ALIGN_CENTER | FL_ALIGN_CLIP);  // a caption too long for the button is cut at its edge
    callback([](Fl_Widget*, void* b) { static_cast<TButton*>(b)->Click(); }, &button_);
    SetCaption(button.Caption());
    if (!button.Visible()) hide();
    if (!button.Enabled()) deactivate();
    SetDefaultFrame(button.Default());
    window.add(this);
  }
  ~NativeButton() override {
    if (parent()) parent()->remove(this);
  }

  void SetBounds(const TRect& b) override {
    // Only the place the button leaves and the place it takes are painted again, not the
    // whole window: a runaway move or a tick costs two small rectangles.
    Fl_Window* w = window();
    if (w && visible()) w->damage(FL_DAMAGE_ALL, x(), y(), this->w(), h());
    resize(b.Left, b.Top, b.Width, b.Height);
    if (w && visible()) w->damage(FL_DAMAGE_ALL, x(), y(), this->w(), h());
  }
  void SetCaption(const std::string& utf8) override { copy_label(LabelText(utf8).c_str()); }
  void SetVisible(bool v) override { v ? show() : hide(); }
  void SetEnabled(bool v) override { v ? activate() : deactivate(); }
  void SetDefault(bool v) override { SetDefaultFrame(v); }
  void SetFocus() override { take_focus(); }

  int handle(int event) override {
    if (event == FL_DRAG) {
      // A pressed button keeps the pointer: it sees the movement even outside itself.
      button_.MouseMove(ShiftState(), Fl::event_x() - x(), Fl::event_y() - y());
    }
    return ClassicButton::handle(event);
  }

 protected:
  void FocusGained() override { button_.Parent()->FocusTaken(&button_); }

 private:
  TButton& button_;
};

class NativeWindow final : public Fl_Double_Window, public WindowPeer {
 public:
  NativeWindow(Desktop& desk, TForm& form)
      : Fl_Double_Window(form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight()),
        desk_(desk),
        form_(form) {
    end();  // buttons are added one by one as the core creates them
    box(FL_FLAT_BOX);
    color(ToFl(desk.ResolveColor(form.Color)));
    if (form.BorderStyle == bsNone) border(0);
    xclass(Application->Title().c_str());
    iconlabel(Application->Title().c_str());  // the icon name is the application title, as on the task bar
    callback([](Fl_Widget*, void* w) { static_cast<NativeWindow*>(w)->Closing(); }, this);
    SetCaption(form.Caption());
    ApplySizeRange();
    // The window manager works out the frame while the font loads.
    if (form.BorderStyle != bsNone && WindowManagerRunning()) frameQuery_.emplace(form);
    // The captions' font is loaded now, before the window is shown: loaded by the first paint
    // it would keep the newly mapped window blank while fontconfig reads its configuration.
    fl_font(FontFace(form.Font), FontSize(form.Font));
  }
  ~NativeWindow() override { hide(); }

  // --- WindowPeer ---
  void SetCaption(const std::string& utf8) override { copy_label(utf8.c_str()); }
  void SetPosition(Integer, Integer) override { Place(); }
  void SetClientSize(Integer width, Integer height) override {
    Program([&] { size(width, height); });
    ApplySizeRange();  // FLTK fixes the size range of a window it resizes itself
  }
  void SetVisible(bool v) override {
    if (!v) {
      hide();
      return;
    }
    if (shown()) {
      show();
      return;
    }
    // The window manager adds its frame after the window is mapped; until it says how large
    // the frame is, the window cannot be put where the layer wants its frame to be. Asked
    // beforehand, it usually tells.
    const bool framed = form_.BorderStyle != bsNone && WindowManagerRunning();
    if (framed && !frame_ && frameQuery_) {
      frame_ = frameQuery_->Answer();
      estimated_ = frame_.has_value();
    }
    frameQuery_.reset();
    Place();
    show();
    if (const auto f = ReadFrameExtents(fl_xid(this))) {
      frame_ = *f;
      estimated_ = false;
    }
    awaitingFrame_ = framed && !frame_;
    if (!awaitingFrame_) Place();
    ApplyWindowManagerHints();
  }
  void InvalidateShape(const TRect& b, const std::string&) override {
    damage(FL_DAMAGE_ALL, b.Left, b.Top, b.Width, b.Height);
  }
  FrameExtents Frame() const override {
    if (form_.BorderStyle == bsNone) return {};
    return frame_.value_or(FrameExtents{});
  }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    return std::make_unique<NativeButton>(desk_, *this, button);
  }

  // --- From X: the pointer left the window. FLTK holds its FL_LEAVE back until it has read
  // every queued event and sends none when an EnterNotify followed: a pointer that went out
  // and came back to the same place would then go unnoticed. ---
  void PointerLeft() { pointer_.reset(); }

  // --- From X: pointer movement with no mouse button held, before FLTK merges a run of them
  // into one. ---
  void PointerMoved(const XMotionEvent& m) { PointerAt(m.x, m.y, ShiftFromX(m.state)); }

  // --- From X: the window manager set or changed the frame. ---
  void FrameChanged() {
    const std::optional<FrameExtents> before = frame_;
    frame_ = ReadFrameExtents(fl_xid(this));
    if (!frame_) return;
    // The first real frame puts the window in place, unless the estimate it was placed with
    // proved right. Later changes are the window manager's own (maximising, say) and move
    // nothing.
    const bool place = awaitingFrame_ || (estimated_ && before != frame_);
    awaitingFrame_ = estimated_ = false;
    if (place) Place();
  }

  // --- FLTK ---
  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_MOVE:
      case FL_DRAG: PointerAt(Fl::event_x(), Fl::event_y(), ShiftState()); break;
      case FL_LEAVE: pointer_.reset(); break;
      case FL_FOCUS:
        // The window got the keyboard back: the layer, not FLTK's navigation, decides which
        // button holds it; with none the window keeps it and still sees the keys.
        if (TButton* active = form_.ActiveControl(); active && active->Peer()) active->Peer()->SetFocus();
        return 1;
      case FL_KEYBOARD:
      case FL_SHORTCUT:
        if (Keyboard()) return 1;
        break;
    }
    return Fl_Double_Window::handle(event);
  }

  void draw() override {
    // Shapes have no widget: the window paints them, under its buttons. A window draws in its
    // own coordinates, so its box starts at 0, 0.
    draw_box(box(), 0, 0, w(), h(), color());
    for (const TShape* shape : form_.Shapes()) {
      if (shape->Visible()) DrawShape(*shape);
    }
    draw_children();
  }

  void resize(int x, int y, int width, int height) override {
    const bool sized = width != w() || height != h();
    Fl_Double_Window::resize(x, y, width, height);
    if (programmatic_) return;
    // The user or the window manager moved or resized the window.
    if (!awaitingFrame_) {
      const FrameExtents f = Frame();
      form_.NativeMoved(x - f.left, y - f.top);
    }
    if (sized) form_.NativeResized(width, height);
  }

 private:
  template <class F>
  void Program(F change) {
    programmatic_ = true;
    change();
    programmatic_ = false;
  }

  // The layer positions the frame's top-left corner; FLTK positions the client area.
  void Place() {
    const FrameExtents f = Frame();
    Program([&] { position(form_.Left() + f.left, form_.Top() + f.top); });
  }

  void ApplySizeRange() {
    if (form_.BorderStyle == bsSizeable)
      size_range(1, 1);
    else
      size_range(w(), h(), w(), h());
    ApplyWindowManagerHints();  // FLTK rewrites them with the size range
  }

  // The form's border style and icons as window manager hints.
  void ApplyWindowManagerHints() {
    if (shown() && form_.BorderStyle != bsNone) SetMotifHints(fl_xid(this), MotifHintsFor(form_));
  }

  void PointerAt(int x, int y, TShiftState shift) {
    // Entering the window and the movement that brought the pointer there arrive as two
    // events at one place; the layer hears of each place once.
    if (pointer_ && pointer_->first == x && pointer_->second == y) return;
    pointer_ = {x, y};
    form_.MouseMove(shift, x, y);
  }

  // Keys the layer interprets go to it; Escape and the arrows are swallowed, since FLTK would
  // otherwise close the window or move the focus to buttons that are no tab stops.
  bool Keyboard() {
    const int key = Fl::event_key();
    const TShiftState shift = ShiftState();
    switch (key) {
      case FL_Tab: form_.KeyDown(Key::Tab, shift); return true;
      case ' ': form_.KeyDown(Key::Space, shift); return true;
      case FL_Enter:
      case FL_KP_Enter: form_.KeyDown(Key::Enter, shift); return true;
      case FL_Escape:
      case FL_Left:
      case FL_Right:
      case FL_Up:
      case FL_Down: return true;
    }
    // Without a window manager the key reaches the window itself.
    if (key == FL_F + 4 && (shift & ssAlt)) {
      form_.KeyDown(Key::AltF4, shift);
      return true;
    }
    return false;
  }

  // The close box, the window menu's Close or the window manager's close key.
  void Closing() {
    if (Fl::event() == FL_CLOSE) form_.CloseRequested();
  }

  void DrawShape(const TShape& shape) {
    const TRect box = shape.FigureRect();
    const bool ellipse = shape.Shape() == stEllipse || shape.Shape() == stCircle;
    const int pen = shape.Pen()->Width();
    // The pen is drawn inside the box.
    const int x = box.Left + pen / 2, y = box.Top + pen / 2;
    const int w = box.Width - pen + 1, h = box.Height - pen + 1;
    if (shape.Brush()->Style() == bsSolid) {
      fl_color(ToFl(desk_.ResolveColor(shape.Brush()->Color())));
      ellipse ? fl_pie(x, y, w, h, 0, 360) : fl_rectf(x, y, w, h);
    }
    if (shape.Pen()->Style() == psSolid) {
      fl_color(ToFl(desk_.ResolveColor(shape.Pen()->Color())));
      fl_line_style(FL_SOLID, pen);
      ellipse ? fl_arc(x, y, w, h, 0, 360) : fl_rect(x, y, w, h);
      fl_line_style(0);
    }
  }

  Desktop& desk_;
  TForm& form_;
  std::optional<FrameExtents> frame_;
  bool awaitingFrame_ = false;
  bool estimated_ = false;  // frame_ is the window manager's estimate, not yet its word
  std::optional<FrameQuery> frameQuery_;  // asked when built, answered when first shown
  bool programmatic_ = false;
  std::optional<std::pair<int, int>> pointer_;
};

class Timer final : public TimerPeer {
 public:
  Timer(Integer intervalMs, std::function<void()> tick)
      : seconds_(intervalMs / 1000.0), tick_(std::move(tick)) {
    Fl::add_timeout(seconds_, &Timer::Tick, this);
  }
  ~Timer() override { Fl::remove_timeout(&Timer::Tick, this); }

 private:
  static void Tick(void* data) {
    auto* self = static_cast<Timer*>(data);
    // Re-armed first: the tick may destroy this timer, which then removes the new timeout.
    Fl::repeat_timeout(self->seconds_, &Timer::Tick, self);
    self->tick_();
  }
  double seconds_;
  std::function<void()> tick_;
};

// SIGTERM and SIGINT reach the loop through a pipe: the handler only notes the signal and
// writes a byte; the loop, woken by it, ends the program as when its main window closes.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

void OnTerminationSignal(int signal) {
  caughtSignal = signal;
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

void OnSignalPipe(int fd, void*) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  if (Application) Application->Terminate();
  // A message box runs a loop of its own: it goes, so that the program's loop sees the end.
  if (Fl_Window* modal = Fl::modal()) modal->hide();
}

// The line written when the X server goes away, made while it is still there.
std::string lostServerLine;

int OnXIOError(Display*) {
  // Xlib cannot go on after this; destructors would only talk to the dead server again.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostServerLine.data(), lostServerLine.size());
  _exit(1);
}

// Raw X events before FLTK sees them: the frame extents, and pointer movement. FLTK then
// handles every event as usual.
int OnXEvent(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  if (e->type == PropertyNotify && e->xproperty.atom == FrameExtentsAtom()) {
    if (auto* window = dynamic_cast<NativeWindow*>(fl_find(e->xproperty.window))) window->FrameChanged();
  }
  if (e->type == LeaveNotify && e->xcrossing.detail != NotifyInferior) {
    if (auto* window = dynamic_cast<NativeWindow*>(fl_find(e->xcrossing.window))) window->PointerLeft();
  } else if (e->type == MotionNotify && !(e->xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) &&
             !Fl::grab() && !Fl::modal()) {
    // FLTK passes on only the last of the movements that arrived together, and a busy moment
    // would swallow moves; the layer hears of each one here, and FLTK's own report of the
    // last is then a place the window has already heard of. With a mouse button held FLTK's
    // path stays in charge (a pressed button keeps the pointer).
    if (auto* window = dynamic_cast<NativeWindow*>(fl_find(e->xmotion.window))) {
      window->PointerMoved(e->xmotion);
    }
  }
  return 0;
}

// FLTK's grey ramp put through the face colour, as Fl::background does it: each channel
// follows a power curve from black through the face (at FL_GRAY) to white, and the bevels are
// drawn from the ramp. The powers are worked out here without the maths library: its tables
// would otherwise stay in memory for these few numbers alone.
double Ln(double x) {  // x > 0
  constexpr double kLn2 = 0.69314718055994530942;
  int twos = 0;
  while (x > 1.5) x /= 2, ++twos;
  while (x < 0.75) x *= 2, --twos;
  const double z = (x - 1) / (x + 1), z2 = z * z;  // ln x = 2 atanh z, and |z| < 0.2 here
  double term = z, sum = 0;
  for (int k = 1; k < 40; k += 2, term *= z2) sum += term / k;
  return 2 * sum + twos * kLn2;
}
double Exp(double y) {  // y <= 0
  int halvings = 0;
  while (y < -0.5) y /= 2, ++halvings;
  double term = 1, sum = 1;
  for (int k = 1; k < 30; ++k) sum += term *= y / k;
  while (halvings-- > 0) sum *= sum;
  return sum;
}
void ShadeGreysFrom(Rgb face) {
  constexpr int kSteps = FL_NUM_GRAY - 1, kFace = FL_GRAY - FL_GRAY_RAMP;
  auto power = [](std::uint8_t c) {
    const double v = c == 0 ? 1 : c == 255 ? 254 : c;  // as FLTK, the face is kept off black and white
    return Ln(v / 255.0) / Ln(static_cast<double>(kFace) / kSteps);
  };
  const double pr = power(face.r), pg = power(face.g), pb = power(face.b);
  auto level = [](double gray, double p) {
    return static_cast<uchar>((gray == 0 ? 0 : Exp(p * Ln(gray))) * 255 + .5);
  };
  for (int i = 0; i <= kSteps; ++i) {
    const double gray = static_cast<double>(i) / kSteps;
    Fl::set_color(fl_gray_ramp(i), level(gray, pr), level(gray, pg), level(gray, pb));
  }
}

Integer DesktopPixelsPerInch() {
  const char* resources = XResourceManagerString(fl_display);
  if (!resources) return 96;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  Integer dpi = 96;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const double parsed = std::atof(value.addr);
    if (parsed >= 24 && parsed <= 960) dpi = static_cast<Integer>(std::lround(parsed));
  }
  XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace

bool OpenDisplay(const std::string& title) {
  // FLTK would report a missing display in words of its own: the display is opened here first.
  const char* name = std::getenv("DISPLAY");
  Display* display = name && *name ? XOpenDisplay(name) : nullptr;
  if (!display) {
    const std::string which = name && *name ? std::string(" \"") + name + "\"" : ": DISPLAY is not set";
    std::fprintf(stderr, "%s: cannot open the X display%s; set DISPLAY to a running X server\n",
                 title.c_str(), which.c_str());
    return false;
  }
  // FLTK warns that it found no input method: declining one is intended (see XOpenIM above).
  auto* const warning = Fl::warning;
  Fl::warning = &IgnoreWarning;
  fl_open_display(display);
  Fl::warning = warning;
  lostServerLine = title + ": lost the connection to the X display \"" + DisplayString(display) + "\"\n";
  XSetIOErrorHandler(&OnXIOError);  // after FLTK's own, which would exit through its fatal-error path
  // Writing to a server that has gone raises SIGPIPE; ignored, the write fails and Xlib reports
  // the lost connection as above.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

Desktop::Desktop() {
  fl_open_display();  // at once, when OpenDisplay did it
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    Fl::add_fd(signalPipe[0], FL_READ, &OnSignalPipe);
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
      struct sigaction before {};
      sigaction(signal, nullptr, &before);
      if (before.sa_handler == SIG_IGN) continue;  // a background job of a script keeps ignoring SIGINT
      sigaction(signal, &action, nullptr);
    }
  }
  // The classic interface font is narrow: the condensed sans face fits captions in the buttons
  // that were sized for it (fontconfig falls back to the plain face where it is missing).
  Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_ITALIC, "IDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans Condensed");
  pixelsPerInch_ = DesktopPixelsPerInch();
  const Rgb face = ResolveColor(clBtnFace);
  ShadeGreysFrom(face);  // FLTK's bevels are shaded from it
  Fl::add_system_handler(&OnXEvent, nullptr);
  if (const auto xpm = ResourceData("MAINICON")) {
    std::vector<std::string> lines = XpmLines(*xpm);
    std::vector<const char*> data;
    for (const std::string& line : lines) data.push_back(line.c_str());
    const Fl_Pixmap pixmap(data.data());
    if (pixmap.w() > 0) {
      const Fl_RGB_Image icon(&pixmap, FL_GRAY);
      Fl_Window::default_icon(&icon);  // copied by FLTK
    }
  }
}

Desktop::~Desktop() {
  Fl::remove_system_handler(&OnXEvent);
  if (signalPipe[0] < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    if (now.sa_handler == &OnTerminationSignal) sigaction(signal, &action, nullptr);
  }
  Fl::remove_fd(signalPipe[0]);
  close(signalPipe[0]);
  close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

int Desktop::CaughtSignal() const { return caughtSignal; }

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) {
  return std::make_unique<NativeWindow>(*this, form);
}

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  return std::make_unique<Timer>(intervalMs, std::move(tick));
}

void Desktop::Run(TApplication& app) {
  while (!app.Terminated()) Fl::wait(1e20);
}

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  return FindEmbeddedResource(name);
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
  // One box at a time: an error raised while one is up (by a timer's handler, say) is only
  // written to stderr, where the layer has already put it, instead of piling boxes up.
  if (showingError_) return;
  showingError_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{showingError_};
  ErrorBox box(title, message, ButtonColorsOf(*this));
  box.set_modal();  // the program's windows take no input meanwhile; its timers run on
  box.show();
  box.ApplyHints();
  while (box.shown()) Fl::wait();
}

}  // namespace forms::fltk
