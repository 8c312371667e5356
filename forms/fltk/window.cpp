// A form's native window, and what the user does in it.
//
// The pointer's way in: every movement reaches the layer through Window::PointerAt, which tells
// the form of each place once (FLTK and X may report one place twice). With no mouse button held,
// Desktop::OnXEvent passes each raw MotionNotify on before FLTK merges a run of them into one;
// FLTK's FL_ENTER, FL_MOVE and FL_DRAG on the window follow and are then mostly places already
// heard of. With a button pressed FLTK's path is the only one: a pressed button keeps the pointer
// and reports the drag itself (Desktop::Button::handle, button.cpp). A LeaveNotify (raw, since
// FLTK may hold its FL_LEAVE back) forgets the last place.

// The window's native record (Fl_X, FLTK's private one) tells a first paint and holds the back
// buffer, which is dropped when the server refused it; library_internals_tests checks what this
// leans on against the FLTK built with.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

static_assert(FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3 && FL_PATCH_VERSION == 8,
              "written against FLTK 1.3.8's Fl_X: check it with library_internals_tests");

#include <algorithm>
#include <optional>

#include "button.h"
#include "colours.h"
#include "core/form.h"
#include "core/pointer_place.h"
#include "desktop.h"
#include "fixed_size.h"
#include "frame_placement.h"
#include "input.h"
#include "process.h"
#include "window_manager.h"
#include "work_area.h"

namespace forms::fltk {

class Desktop::Window final : public Fl_Double_Window, public WindowPeer, private FramePlacement::Target {
 public:
  Window(Desktop& desk, TForm& form)
      : Fl_Double_Window(form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight()),
        desk_(desk),
        form_(form),
        placement_(form, *this),
        fixedSize_({form.ClientWidth(), form.ClientHeight()}) {
    end();  // buttons are added one by one as the core creates them
    box(FL_FLAT_BOX);
    color(ToFl(desk.ResolveColor(form.Color)));
    xclass(Application->Title().c_str());
    iconlabel(Application->Title().c_str());  // the icon name is the application title, as on the task bar
    callback([](Fl_Widget*, void* w) { static_cast<Window*>(w)->Closing(); }, this);
    SetCaption(form.Caption());
    ApplySizeRange();
  }
  ~Window() override {
    Fl::remove_timeout(&OnSizeCheck, this);
    hide();
  }

  // --- WindowPeer ---
  void SetCaption(const std::string& utf8) override {
    copy_label(utf8.c_str());
    if (shown()) SetWindowNames(fl_xid(this), utf8, Application->Title());
  }
  void SetPosition(Integer, Integer) override { placement_.Place(); }
  void SetClientSize(Integer width, Integer height) override {
    fixedSize_.Keep({width, height});
    AsOwnChange([&] { size(width, height); });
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
    placement_.BeforeMap();
    show();
    // FLTK asks for every decoration as it creates the window; the form's own hints go out in
    // the same batch as the map request, so that the window manager frames the window for them
    // (icewm framed it for the full set first, then changed the frame: the window landed off
    // its place).
    ApplyWindowManagerHints();
    SetWindowNames(fl_xid(this), form_.Caption(), Application->Title());
    FramePlacement::KeepPlaceAfterMap(*this);
    XFlush(fl_display);  // the map request goes out now, not at the next wait for the server
    // While the window manager frames and maps the window (on a desktop, most of the time
    // before the first paint), the fonts are read and the captions measured at the sizes they
    // will be drawn at: that is what the first paint would wait for.
    desk_.ReadFonts();
    for (int n = 0; n < children(); ++n) {
      if (auto* button = dynamic_cast<ClassicButton*>(child(n)); button && button->visible()) button->PrepareCaption();
    }
    placement_.AfterMap(fl_xid(this));
    ApplyWindowManagerHints();
  }
  void InvalidateShape(const TRect& b, const std::string&) override {
    damage(FL_DAMAGE_ALL, b.Left, b.Top, b.Width, b.Height);
  }
  FrameExtents Frame() const override { return placement_.Frame(); }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    return std::make_unique<Button>(desk_, *this, button);
  }

  // --- From X: the pointer left the window. FLTK holds its FL_LEAVE back until it has read
  // every queued event and sends none when an EnterNotify followed: a pointer that went out
  // and came back to the same place would then go unnoticed. ---
  void PointerLeft() { pointer_.Left(); }

  // --- From X: pointer movement with no mouse button held, before FLTK merges a run of them
  // into one. ---
  void PointerMoved(const XMotionEvent& m) { PointerAt(m.x, m.y, ShiftFromX(m.state)); }

  // --- From X: the window manager set or changed the frame. ---
  void FrameChanged() { placement_.FrameChanged(fl_xid(this)); }

  // --- From X: the work area changed (the screen resized, a panel came or went). ---
  void WorkAreaChanged() {
    if (shown()) placement_.WorkAreaChanged();
  }

  // --- From X: the window manager maximised the window, or restored it. ---
  void StateChanged() {
    fixedSize_.Restart();
    CheckSizeSoon();
  }

  // --- FLTK ---
  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_MOVE:
      case FL_DRAG: PointerAt(Fl::event_x(), Fl::event_y(), ShiftState()); break;
      case FL_LEAVE: pointer_.Left(); break;
      case FL_FOCUS:
        // The window got the keyboard back: the layer, not FLTK's navigation, decides which
        // button holds it; with none the window keeps it and still sees the keys.
        if (TButton* active = form_.ActiveControl(); active && active->Peer()) active->Peer()->SetFocus();
        return 1;
      case FL_KEYBOARD:
      case FL_SHORTCUT:
        if (Keyboard()) return 1;
        break;
      case FL_KEYUP:
        if (Fl::event_key() == ' ') {
          form_.KeyUp(Key::Space, ShiftState());
          return 1;
        }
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

  void flush() override {
    // The first paint of a newly shown window goes straight onto it: nothing was on the screen
    // there to flicker, and making the back buffer (the server's list of every visual, and a
    // trial) would hold the window's first appearance up. The buffer is made at the next paint.
    Fl_X* native = Fl_X::i(this);
    if (native && native->xid != paintedWindow_) {
      paintedWindow_ = native->xid;
      Fl_Window::flush();
      return;
    }
    if (unbuffered_) {
      Fl_Window::flush();
      return;
    }
    // A back buffer is made for the second paint and after the window grew; the server may not
    // have room for one at the size the window was given (a window thousands of pixels wide,
    // say). Then the window is drawn straight onto the screen until its size changes again.
    if (!native || native->other_xid) {
      Fl_Double_Window::flush();
      return;
    }
    BufferTrial trial;
    Fl_Double_Window::flush();
    if (!trial.Refused()) return;
    native->other_xid = 0;  // the server has none to free
    unbuffered_ = true;
    damage(FL_DAMAGE_ALL);
    Fl_Window::flush();
  }

  void resize(int x, int y, int width, int height) override {
    const bool sized = width != w() || height != h();
    if (sized) unbuffered_ = false;  // a buffer is tried again at the new size
    Fl_Double_Window::resize(x, y, width, height);
    if (programmatic_) return;
    // The user or the window manager moved or resized the window.
    if (!placement_.AwaitingFrame()) {
      const FrameExtents f = Frame();
      form_.NativeMoved(x - f.left, y - f.top);
    }
    if (!sized) return;
    form_.NativeResized(width, height);
    if (!(fixedSize_.Kept() == ClientSize{width, height}) && form_.BorderStyle != bsSizeable) CheckSizeSoon();
  }

 private:
  // Moves or sizes the window as the program's own change: resize() then reports nothing back to
  // the layer, which asked for it or is told by the caller.
  template <class F>
  void AsOwnChange(F change) {
    programmatic_ = true;
    change();
    programmatic_ = false;
  }

  // --- FramePlacement::Target ---
  void MoveClient(int x, int y) override {
    AsOwnChange([&] { position(x, y); });
  }
  void SizeClient(Integer width, Integer height) override {
    AsOwnChange([&] { size(width, height); });
    ApplySizeRange();  // FLTK fixes the size range of a window it resizes itself
  }

  // A window that is not sizeable keeps its size (fixed_size.h). The size is checked a moment
  // after the last change, once the window manager has also said whether the window is
  // maximised, since the two come apart.
  void CheckSizeSoon() {
    Fl::remove_timeout(&OnSizeCheck, this);
    Fl::add_timeout(0.2, &OnSizeCheck, this);
  }
  static void OnSizeCheck(void* window) { static_cast<Window*>(window)->KeepFixedSize(); }
  void KeepFixedSize() {
    if (!shown() || form_.BorderStyle == bsSizeable) return;
    const Maximised maximised = MaximisedState(fl_xid(this));
    const std::optional<ClientSize> wanted =
        fixedSize_.Answer({w(), h()}, maximised.horizontally, maximised.vertically, FixedSize::Clock::now());
    if (!wanted) return;
    AsOwnChange([&] { size(wanted->width, wanted->height); });
    ApplySizeRange();
    form_.NativeResized(wanted->width, wanted->height);
  }

  void ApplySizeRange() {
    const SizeRange r = SizeRangeFor(form_);
    size_range(r.minWidth, r.minHeight, r.maxWidth, r.maxHeight);
    ApplyWindowManagerHints();  // FLTK rewrites them with the size range
  }

  // The form's border style and icons as window manager hints.
  void ApplyWindowManagerHints() {
    if (shown()) SetMotifHints(fl_xid(this), MotifHintsFor(form_));
  }

  // Entering the window and the movement that brought the pointer there arrive as two events
  // at one place.
  void PointerAt(int x, int y, TShiftState shift) {
    if (pointer_.MovedTo(x, y)) form_.MouseMove(shift, x, y);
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
    // The one-pixel pen is drawn inside the box.
    const TRect box = shape.CircleBox();
    if (shape.Brush()->Style() == bsSolid) {
      fl_color(ToFl(desk_.ResolveColor(shape.Brush()->Color())));
      fl_pie(box.Left, box.Top, box.Width, box.Height, 0, 360);
    }
    fl_color(ToFl(desk_.ResolveColor(shape.Pen()->Color())));
    fl_line_style(FL_SOLID, 1);  // a wide line of 1, not X's thin line, which may be drawn otherwise
    fl_arc(box.Left, box.Top, box.Width, box.Height, 0, 360);
    fl_line_style(0);
  }

  Desktop& desk_;
  TForm& form_;
  FramePlacement placement_;  // the frame and where the window stands
  bool programmatic_ = false;
  bool unbuffered_ = false;  // no back buffer could be had at this size
  ::Window paintedWindow_ = 0;  // the native window painted at least once
  FixedSize fixedSize_;  // the client size a window that is not sizeable keeps
  PointerPlace pointer_;  // the last place the form heard of, in client coordinates
};

// FLTK handles every event as usual after this.
int Desktop::OnXEvent(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  if (e->type == PropertyNotify && e->xproperty.atom == FrameExtentsAtom()) {
    if (auto* window = dynamic_cast<Window*>(fl_find(e->xproperty.window))) window->FrameChanged();
  } else if (e->type == PropertyNotify && e->xproperty.atom == WindowStateAtom()) {
    if (auto* window = dynamic_cast<Window*>(fl_find(e->xproperty.window))) window->StateChanged();
  }
  if (WorkAreaChangedBy(*e)) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
      if (auto* window = dynamic_cast<Window*>(w)) window->WorkAreaChanged();
    }
  }
  if (e->type == LeaveNotify && e->xcrossing.detail != NotifyInferior) {
    if (auto* window = dynamic_cast<Window*>(fl_find(e->xcrossing.window))) window->PointerLeft();
  } else if (e->type == MotionNotify && !(e->xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) &&
             !Fl::grab() && !Fl::modal()) {
    // FLTK passes on only the last of the movements that arrived together, and a busy moment
    // would swallow moves; the layer hears of each one here, and FLTK's own report of the
    // last is then a place the window has already heard of. With a mouse button held FLTK's
    // path stays in charge (a pressed button keeps the pointer).
    if (auto* window = dynamic_cast<Window*>(fl_find(e->xmotion.window))) {
      window->PointerMoved(e->xmotion);
    }
  }
  return 0;
}

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) {
  return std::make_unique<Window>(*this, form);
}

}  // namespace forms::fltk
