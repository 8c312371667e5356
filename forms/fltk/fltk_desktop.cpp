#include "fltk_desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/resources.h"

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

Atom AtomNamed(const char* name) { return XInternAtom(fl_display, name, False); }

Atom FrameExtentsAtom() {
  static const Atom atom = AtomNamed("_NET_FRAME_EXTENTS");
  return atom;
}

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

// The colours a push button is drawn in, from the desktop's scheme.
struct ButtonColors {
  Fl_Color face, text, highlight, shadow, darkShadow;
};

ButtonColors ButtonColorsOf(const Backend& desk) {
  return {ToFl(desk.ResolveColor(clBtnFace)), ToFl(desk.ResolveColor(clBtnText)),
          ToFl(desk.ResolveColor(clBtnHighlight)), ToFl(desk.ResolveColor(clBtnShadow)),
          ToFl(desk.ResolveColor(cl3DDkShadow))};
}

// The border icons and what the window manager lets the user do, as Motif hints: FLTK's own
// hints only know resizable or not.
namespace motif {
enum : long { kFunctions = 1, kDecorations = 2 };
enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
enum : long { kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16, kMinimizeBox = 32, kMaximizeBox = 64 };
}  // namespace motif

struct MotifHints {
  long functions = 0, decorations = 0;
};

// What the form's border style and icons let the user do, and the frame they call for.
MotifHints MotifHintsFor(const TForm& form) {
  using namespace motif;
  MotifHints h{kFuncMove, kBorder | kTitle};
  if (form.BorderStyle == bsSizeable) {
    h.functions |= kFuncResize;
    h.decorations |= kResizeHandle;
  }
  const TBorderIcons icons = form.BorderIcons;
  if (icons & biSystemMenu) {
    h.functions |= kFuncClose;
    h.decorations |= kMenu;
    // A dialog frame never has minimise or maximise boxes.
    if (form.BorderStyle != bsDialog && (icons & biMinimize)) {
      h.functions |= kFuncMinimize;
      h.decorations |= kMinimizeBox;
    }
    if (form.BorderStyle != bsDialog && (icons & biMaximize)) {
      h.functions |= kFuncMaximize;
      h.decorations |= kMaximizeBox;
    }
  }
  return h;
}

void SetMotifHints(::Window xid, const MotifHints& h) {
  static const Atom atom = AtomNamed("_MOTIF_WM_HINTS");
  long hints[5] = {motif::kFunctions | motif::kDecorations, h.functions, h.decorations, 0, 0};
  XChangeProperty(fl_display, xid, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool WindowManagerSupports(Atom feature) {
  static const Atom supported = AtomNamed("_NET_SUPPORTED");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    found = std::find(atoms, atoms + count, static_cast<long>(feature)) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// The frame the window manager will give a window of this form, asked before the window is
// mapped: with it the window appears at once where its layout puts the frame, instead of
// showing up a frame's size off and then moving. Asked through a stand-in window with the same
// hints, since FLTK maps a window in the call that creates it. The question goes out when the
// window is built and the answer is read when it is first shown, so that the window manager
// answers while the program goes on starting.
class FrameQuery {
 public:
  explicit FrameQuery(const TForm& form) {
    static const Atom request = AtomNamed("_NET_REQUEST_FRAME_EXTENTS");
    if (!WindowManagerSupports(request)) return;
    Display* d = fl_display;
    const ::Window root = RootWindow(d, fl_screen);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    probe_ = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(form.ClientWidth()),
                           static_cast<unsigned>(form.ClientHeight()), 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
    if (form.BorderStyle != bsSizeable) {
      XSizeHints size{};
      size.flags = PMinSize | PMaxSize;
      size.min_width = size.max_width = form.ClientWidth();
      size.min_height = size.max_height = form.ClientHeight();
      XSetWMNormalHints(d, probe_, &size);
    }
    SetMotifHints(probe_, MotifHintsFor(form));
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = probe_;
    ask.xclient.message_type = request;
    ask.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
    XFlush(d);
  }
  ~FrameQuery() {
    if (probe_) XDestroyWindow(fl_display, probe_);
  }
  FrameQuery(const FrameQuery&) = delete;
  FrameQuery& operator=(const FrameQuery&) = delete;

  // The answer, waiting for it a moment at most; empty when the window manager cannot tell.
  std::optional<FrameExtents> Answer() const {
    if (!probe_) return std::nullopt;
    Display* d = fl_display;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
      if (const auto frame = ReadFrameExtents(probe_)) return frame;
      // Not set yet: wait for the window manager to change a property of the stand-in.
      XEvent e;
      while (!XCheckTypedWindowEvent(d, probe_, PropertyNotify, &e)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd x{ConnectionNumber(d), POLLIN, 0};
        poll(&x, 1, static_cast<int>(left.count()));
      }
    }
  }

 private:
  ::Window probe_ = 0;
};

// A push button as the classic desktop draws it: a two-pixel bevel, a dark frame around the
// default button, a dotted focus rectangle inside the bevel, an etched caption when disabled.
// FLTK's own button asks Fl::option whether to show the focus, and the first such question
// writes FLTK's preferences file (under /etc when run as root, else ~/.fltk): the focus and the
// drawing are therefore handled here, and no path of this class reaches Fl::option.
class ClassicButton : public Fl_Button {
 public:
  ClassicButton(int x, int y, int w, int h, const ButtonColors& colors)
      : Fl_Button(x, y, w, h), colors_(colors) {
    color(colors.face);
    labelcolor(colors.text);
  }

  void SetDefaultFrame(bool v) {
    default_ = v;
    redraw();
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
        // FLTK asks before it moves the focus here (a click, take_focus); the answer is yes.
        FocusGained();
        redraw();
        return 1;
      case FL_UNFOCUS: redraw(); return 1;
      case FL_PUSH:
        // A click gives the button the focus, even one that is no tab stop; then it is held
        // down as FLTK's drag handling does it (the same code as FLTK's own push).
        if (Fl::focus() != this) take_focus();
        return Fl_Button::handle(FL_DRAG);
      case FL_SHORTCUT:
        // The letter after '&' in the caption clicks the button.
        if (!test_shortcut()) return 0;
        take_focus();
        do_callback();
        return 1;
      case FL_KEYBOARD:
        // The window applies the keyboard rules (Space, Enter, Tab).
        return 0;
    }
    return Fl_Button::handle(event);
  }

  void draw() override {
    const int X = x(), Y = y(), W = w(), H = h();
    const bool pressed = value() != 0;
    fl_color(colors_.face);
    fl_rectf(X, Y, W, H);
    int inset = 0;
    if (default_ || pressed) {
      // The dark outline marks the button that Enter clicks (and the one held down).
      fl_color(FL_BLACK);
      fl_rect(X, Y, W, H);
      inset = 1;
    }
    const int bx = X + inset, by = Y + inset, bw = W - 2 * inset, bh = H - 2 * inset;
    if (pressed) {
      fl_color(colors_.shadow);
      fl_rect(bx, by, bw, bh);
    } else {
      // Light above and left, dark below and right, each two pixels deep.
      fl_color(colors_.highlight);
      fl_xyline(bx, by, bx + bw - 2);
      fl_yxline(bx, by, by + bh - 2);
      fl_color(colors_.darkShadow);
      fl_xyline(bx, by + bh - 1, bx + bw - 1);
      fl_yxline(bx + bw - 1, by, by + bh - 1);
      fl_color(colors_.shadow);
      fl_xyline(bx + 1, by + bh - 2, bx + bw - 2);
      fl_yxline(bx + bw - 2, by + 1, by + bh - 2);
    }
    // The caption is cut at the bevel; it moves down and right while the button is held.
    const int shift = pressed ? 1 : 0;
    const int pad = inset + 2;
    const int cx = X + pad + shift, cy = Y + pad + shift, cw = W - 2 * pad, ch = H - 2 * pad;
    const Fl_Fontsize own = labelsize();
    labelsize(FittingSize(cw));
    if (active_r()) {
      draw_label(cx, cy, cw, ch);
    } else {
      // Etched: a light copy one pixel down and right under the grey caption. FLTK would blend
      // the colour of an inactive widget's label, so the widget counts as active while drawn.
      const Fl_Color ink = labelcolor();
      set_active();
      labelcolor(colors_.highlight);
      draw_label(cx + 1, cy + 1, cw, ch);
      labelcolor(colors_.shadow);
      draw_label(cx, cy, cw, ch);
      labelcolor(ink);
      clear_active();
    }
    labelsize(own);
    if (Fl::focus() == this) DrawFocusRect(X + 4, Y + 4, W - 8, H - 8);
  }

 protected:
  virtual void FocusGained() {}

 private:
  // The layout's font is a narrow bitmap face, and the face standing in for it runs wider: a
  // caption that would not fit between the bevels is drawn a size smaller, down to three
  // quarters of its own size, rather than cut off at both ends.
  Fl_Fontsize FittingSize(int available) {
    const Fl_Fontsize own = labelsize();
    Fl_Fontsize size = own;
    for (; size > (own * 3 + 3) / 4; --size) {
      labelsize(size);
      int width = 0, height = 0;  // a width of 0: measured on one line
      measure_label(width, height);
      if (width <= available) break;
    }
    labelsize(own);
    return size;
  }

  // Every other pixel of the outline, as the classic focus rectangle.
  static void DrawFocusRect(int X, int Y, int W, int H) {
    if (W < 2 || H < 2) return;
    fl_color(FL_BLACK);
    for (int i = 0; i < W; i += 2) {
      fl_point(X + i, Y);
      fl_point(X + i, Y + H - 1);
    }
    for (int i = 0; i < H; i += 2) {
      fl_point(X, Y + i);
      fl_point(X + W - 1, Y + i);
    }
  }

  ButtonColors colors_;
  bool default_ = false;
};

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

// The message box for an exception that escaped a handler: an error sign, the message and an
// OK button, centred on the screen. The button, the close box, Enter, Space and Escape dismiss it.
class ErrorBox final : public Fl_Double_Window {
 public:
  ErrorBox(const std::string& title, const std::string& message, const ButtonColors& colors)
      : ErrorBox(message, colors, Measure(message)) {
    copy_label(title.c_str());
  }

  // Once shown: the border offers moving and closing only.
  void ApplyHints() {
    using namespace motif;
    SetMotifHints(fl_xid(this), {kFuncMove | kFuncClose, kBorder | kTitle | kMenu});
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      switch (Fl::event_key()) {
        case FL_Enter:
        case FL_KP_Enter:
        case ' ':
        case FL_Escape: hide(); return 1;
      }
    }
    return Fl_Double_Window::handle(event);
  }

  void draw() override {
    fl_color(colors_.face);
    fl_rectf(0, 0, w(), h());
    // The error sign: a white cross on a red disc.
    fl_color(fl_rgb_color(255, 0, 0));
    fl_pie(kMargin, kMargin, kIcon, kIcon, 0, 360);
    fl_color(fl_rgb_color(128, 0, 0));
    fl_arc(kMargin, kMargin, kIcon, kIcon, 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID, 3);
    fl_line(kMargin + 10, kMargin + 10, kMargin + kIcon - 11, kMargin + kIcon - 11);
    fl_line(kMargin + kIcon - 11, kMargin + 10, kMargin + 10, kMargin + kIcon - 11);
    fl_line_style(0);
    // Plain text: '@' and '&' show as themselves.
    fl_font(FL_HELVETICA, kFontSize);
    fl_color(colors_.text);
    fl_draw(message_.c_str(), kTextLeft, size_.textTop, size_.textWidth, size_.textHeight,
            FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
    draw_children();
  }

 private:
  static constexpr int kMargin = 12, kIcon = 32, kTextLeft = kMargin + kIcon + kMargin;
  static constexpr int kMaxTextWidth = 360, kFontSize = 11;
  static constexpr int kButtonWidth = 75, kButtonHeight = 23;

  struct Size {
    int textWidth, textHeight, textTop, width, height;
  };

  static Size Measure(const std::string& message) {
    fl_font(FL_HELVETICA, kFontSize);
    int tw = kMaxTextWidth, th = 0;  // wrapped at the widest line allowed
    fl_measure(message.c_str(), tw, th, 0);
    const int body = std::max(kIcon, th);
    const int width = std::max(kTextLeft + tw + kMargin + 4, kButtonWidth + 2 * kMargin);
    return {tw, th, kMargin + (body - th) / 2, width, kMargin + body + 14 + kButtonHeight + kMargin};
  }

  ErrorBox(const std::string& message, const ButtonColors& colors, Size size)
      : Fl_Double_Window((Fl::w() - size.width) / 2, (Fl::h() - size.height) / 2, size.width, size.height),
        message_(message),
        colors_(colors),
        size_(size),
        ok_((size.width - kButtonWidth) / 2, size.height - kMargin - kButtonHeight, kButtonWidth,
            kButtonHeight, colors) {
    end();
    ok_.label("OK");
    ok_.labelfont(FL_HELVETICA);
    ok_.labelsize(kFontSize);
    ok_.SetDefaultFrame(true);
    ok_.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  }

  std::string message_;
  ButtonColors colors_;
  Size size_;
  ClassicButton ok_;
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
