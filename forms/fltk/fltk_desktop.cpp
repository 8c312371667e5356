#include "fltk_desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/resources.h"

namespace forms::fltk {

namespace {

Atom AtomNamed(const char* name) { return XInternAtom(fl_display, name, False); }

Atom FrameExtentsAtom() {
  static const Atom atom = AtomNamed("_NET_FRAME_EXTENTS");
  return atom;
}

Fl_Color ToFl(Rgb c) { return fl_rgb_color(c.r, c.g, c.b); }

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

// _NET_FRAME_EXTENTS, set by the window manager on the windows it frames.
std::optional<FrameExtents> ReadFrameExtents(::Window xid) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, xid, FrameExtentsAtom(), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<FrameExtents> out;
  if (data && type == XA_CARDINAL && format == 32 && count == 4) {
    const long* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items out as longs
    out = FrameExtents{static_cast<Integer>(v[0]), static_cast<Integer>(v[1]), static_cast<Integer>(v[2]),
                       static_cast<Integer>(v[3])};
  }
  if (data) XFree(data);
  return out;
}

bool WindowManagerRunning() {
  static const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return found;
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

class NativeButton final : public Fl_Button, public ButtonPeer {
 public:
  NativeButton(Desktop& desk, Fl_Group& window, TButton& button)
      : Fl_Button(button.Left(), button.Top(), button.Width(), button.Height()), button_(button) {
    const TFont& font = button.Parent()->Font;
    color(ToFl(desk.ResolveColor(clBtnFace)));
    labelcolor(ToFl(desk.ResolveColor(clBtnText)));
    labelfont(FontFace(font));
    labelsize(FontSize(font));
    align(FL_ALIGN_CENTER | FL_ALIGN_CLIP);  // a caption too long for the button is cut at its edge
    callback([](Fl_Widget*, void* b) { static_cast<TButton*>(b)->Click(); }, &button_);
    SetCaption(button.Caption());
    if (!button.Visible()) hide();
    if (!button.Enabled()) deactivate();
    default_ = button.Default();
    window.add(this);
  }
  ~NativeButton() override {
    if (parent()) parent()->remove(this);
  }

  void SetBounds(const TRect& b) override {
    resize(b.Left, b.Top, b.Width, b.Height);
    if (parent()) parent()->redraw();  // the place it left needs painting too
  }
  void SetCaption(const std::string& utf8) override { copy_label(LabelText(utf8).c_str()); }
  void SetVisible(bool v) override { v ? show() : hide(); }
  void SetEnabled(bool v) override { v ? activate() : deactivate(); }
  void SetDefault(bool v) override {
    default_ = v;
    redraw();
  }
  void SetFocus() override { take_focus(); }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
        // FLTK asks before it moves the focus here (a click, take_focus); the answer is yes.
        if (!Fl_Button::handle(event)) return 0;
        button_.Parent()->FocusTaken(&button_);
        return 1;
      case FL_KEYBOARD:
        // The window applies the layer's keyboard rules (Space, Enter, Tab).
        return 0;
      case FL_DRAG:
        // A pressed button keeps the pointer: it sees the movement even outside itself.
        button_.MouseMove(ShiftState(), Fl::event_x() - x(), Fl::event_y() - y());
        break;
    }
    return Fl_Button::handle(event);
  }

  void draw() override {
    Fl_Button::draw();
    if (default_) {
      // The dark outline marks the button that Enter clicks.
      fl_color(FL_BLACK);
      fl_rect(x(), y(), w(), h());
    }
  }

 private:
  TButton& button_;
  bool default_ = false;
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
    callback([](Fl_Widget*, void* w) { static_cast<NativeWindow*>(w)->Closing(); }, this);
    SetCaption(form.Caption());
    ApplySizeRange();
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
    Place();
    show();
    // The window manager adds its frame after the window is mapped; until it says how large
    // the frame is, the window cannot be put where the layer wants its frame to be.
    if (const auto f = ReadFrameExtents(fl_xid(this))) frame_ = *f;
    awaitingFrame_ = !frame_ && form_.BorderStyle != bsNone && WindowManagerRunning();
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

  // --- From X: the window manager set or changed the frame. ---
  void FrameChanged() {
    frame_ = ReadFrameExtents(fl_xid(this));
    if (!frame_ || !awaitingFrame_) return;
    awaitingFrame_ = false;
    Place();
  }

  // --- FLTK ---
  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_MOVE:
      case FL_DRAG: PointerAt(Fl::event_x(), Fl::event_y()); break;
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

  // The border icons and what the window manager lets the user do, as Motif hints: FLTK's own
  // hints only know resizable or not.
  void ApplyWindowManagerHints() {
    if (!shown() || form_.BorderStyle == bsNone) return;
    enum : long { kFunctions = 1, kDecorations = 2 };
    enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
    enum : long {
      kBorder = 2,
      kResizeHandle = 4,
      kTitle = 8,
      kMenu = 16,
      kMinimizeBox = 32,
      kMaximizeBox = 64
    };
    long functions = kFuncMove;
    long decorations = kBorder | kTitle;
    if (form_.BorderStyle == bsSizeable) {
      functions |= kFuncResize;
      decorations |= kResizeHandle;
    }
    const TBorderIcons icons = form_.BorderIcons;
    if (icons & biSystemMenu) {
      functions |= kFuncClose;
      decorations |= kMenu;
      // A dialog frame never has minimise or maximise boxes.
      if (form_.BorderStyle != bsDialog && (icons & biMinimize)) {
        functions |= kFuncMinimize;
        decorations |= kMinimizeBox;
      }
      if (form_.BorderStyle != bsDialog && (icons & biMaximize)) {
        functions |= kFuncMaximize;
        decorations |= kMaximizeBox;
      }
    }
    static const Atom motif = AtomNamed("_MOTIF_WM_HINTS");
    long hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
    XChangeProperty(fl_display, fl_xid(this), motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
  }

  void PointerAt(int x, int y) {
    // Entering the window and the movement that brought the pointer there arrive as two
    // events at one place; the layer hears of each place once.
    if (pointer_ && pointer_->first == x && pointer_->second == y) return;
    pointer_ = {x, y};
    form_.MouseMove(ShiftState(), x, y);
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

// Raw X events before FLTK sees them: only the frame extents matter here.
int OnXEvent(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  if (e->type == PropertyNotify && e->xproperty.atom == FrameExtentsAtom()) {
    if (auto* window = dynamic_cast<NativeWindow*>(fl_find(e->xproperty.window))) window->FrameChanged();
  }
  return 0;  // FLTK handles every event as usual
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

Desktop::Desktop() {
  fl_open_display();
  // The classic interface font is narrow: the condensed sans face fits captions in the buttons
  // that were sized for it (fontconfig falls back to the plain face where it is missing).
  Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_ITALIC, "IDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans Condensed");
  pixelsPerInch_ = DesktopPixelsPerInch();
  const Rgb face = ResolveColor(clBtnFace);
  Fl::background(face.r, face.g, face.b);  // FLTK's bevels are shaded from it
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

Desktop::~Desktop() { Fl::remove_system_handler(&OnXEvent); }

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
  fl_message_title(title.c_str());
  fl_alert("%s", message.c_str());
}

}  // namespace forms::fltk
