#include "web_desktop.h"

#include <emscripten/emscripten.h>

#include <map>

#include "core/caption.h"
#include "core/placement.h"
#include "core/pointer_place.h"
#include "core/resources.h"

// What the page does for the backend (library.js). Ids name the page's elements and timers;
// colours are 0xRRGGBB, or -1 for none; strings are UTF-8.
extern "C" {
void forms_page_window_new(int id, const char* caption, int sizeable, int icons, int left, int top, int clientWidth,
                           int clientHeight, int frameSide, int frameTop, int faceRgb, int minWidth, int minHeight);
void forms_page_window_font(int id, int pixels, int rgb);
void forms_page_window_caption(int id, const char* caption);
void forms_page_window_place(int id, int left, int top);
void forms_page_window_size(int id, int clientWidth, int clientHeight);
void forms_page_window_place_on_area(int id, int left, int top, int clientWidth, int clientHeight);
void forms_page_window_bounds(int id, int left, int top, int clientWidth, int clientHeight);
void forms_page_work_area(int* width, int* height);
void forms_page_window_visible(int id, int visible);
void forms_page_window_free(int id);
void forms_page_shape(int window, const char* name, int left, int top, int width, int height,
                      int penRgb, int brushRgb, int visible);
void forms_page_button_new(int window, int id, const char* caption, int left, int top, int width, int height,
                           int visible, int enabled, int isDefault, int rgb);
void forms_page_button_bounds(int id, int left, int top, int width, int height);
void forms_page_button_caption(int id, const char* caption);
void forms_page_button_visible(int id, int visible);
void forms_page_button_enabled(int id, int enabled);
void forms_page_button_default(int id, int isDefault);
void forms_page_button_focus(int id);
void forms_page_button_pressed(int id, int pressed);
void forms_page_button_free(int id);
int forms_page_focus_inset();                       // where the stylesheet draws a focus rectangle
int forms_page_caption_width(int id, int pixels);   // the button's caption at that size, rounded up
int forms_page_least_caption_size(int id);          // the least size the page draws its caption at
void forms_page_button_caption_size(int id, int pixels);
void forms_page_timer_start(int id, int intervalMs);
void forms_page_timer_stop(int id);
void forms_page_error(const char* title, const char* message);
void forms_page_wait();  // sleeps until forms_page_wake
void forms_page_wake();
void forms_page_ended(int status);
}

namespace forms::web {

namespace {

class NativeWindow;
class NativeButton;
class Timer;

// Every element and timer the page holds for this program, by id.
int lastId = 0;
std::map<int, NativeWindow*> windows;
std::map<int, NativeButton*> buttons;
std::map<int, Timer*> timers;

template <class T>
T* Find(const std::map<int, T*>& table, int id) {
  const auto it = table.find(id);
  return it == table.end() ? nullptr : it->second;
}

int Css(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }

// CSS sizes fonts by the height of the characters.
int FontPixels(const TFont& font) { return font.CharacterHeight(); }

class NativeButton final : public ButtonPeer {
 public:
  NativeButton(Backend& desk, int window, TButton& button) : id_(++lastId), window_(window), button_(button) {
    const TRect& b = button.BoundsRect();
    forms_page_button_new(window, id_, button.Caption().c_str(), b.Left, b.Top, b.Width, b.Height, button.Visible(),
                          button.Enabled(), button.Default(), Css(desk.ResolveColor(clBtnText)));
    buttons[id_] = this;
    FitCaption(b.Width);
  }
  ~NativeButton() override {
    buttons.erase(id_);
    forms_page_button_free(id_);
  }

  void SetBounds(const TRect& b) override {
    forms_page_button_bounds(id_, b.Left, b.Top, b.Width, b.Height);
    if (b.Width != fittedWidth_) FitCaption(b.Width);  // a move leaves the caption as it is
  }
  void SetCaption(const std::string& utf8) override {
    forms_page_button_caption(id_, utf8.c_str());
    FitCaption(fittedWidth_);
  }
  void SetVisible(bool v) override { forms_page_button_visible(id_, v); }
  void SetEnabled(bool v) override { forms_page_button_enabled(id_, v); }
  void SetDefault(bool v) override { forms_page_button_default(id_, v); }
  void SetFocus() override { forms_page_button_focus(id_); }
  void SetPressed(bool v) override { forms_page_button_pressed(id_, v); }

  // --- From the page ---
  void Clicked() { button_.Click(); }
  void Focused() { button_.Parent()->FocusTaken(&button_); }

  int Window() const { return window_; }
  Integer FittedWidth() const { return fittedWidth_; }
  // The caption's size by the layer's rule, inside the focus rectangle where the stylesheet
  // draws it, measured by the page in the window's font, no smaller than the browser draws
  // text (its minimum font size). Again whenever the caption, the button's width or the
  // window's font changes.
  void FitCaption(Integer width) {
    static const Integer inset = forms_page_focus_inset();
    fittedWidth_ = width;
    const Integer own = FontPixels(button_.Parent()->Font);
    const Integer size = CaptionSize(
        own, CaptionRoom(width, inset), [&](Integer at) { return forms_page_caption_width(id_, at); },
        forms_page_least_caption_size(id_));
    forms_page_button_caption_size(id_, size);
  }

 private:
  int id_;
  int window_;
  TButton& button_;
  Integer fittedWidth_ = 0;
};

class NativeWindow final : public WindowPeer {
 public:
  NativeWindow(Backend& desk, TForm& form)
      : id_(++lastId),
        desk_(desk),
        form_(form),
        frame_(FrameFor(form.BorderStyle)),
        ends_(TitleBarEndsFor(form.BorderStyle, form.BorderIcons)) {
    const WindowSize least = MinimumWindowSize(frame_, ends_);
    forms_page_window_new(id_, form.Caption().c_str(), form.BorderStyle == bsSizeable,
                          static_cast<int>(form.BorderIcons),
                          form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight(), frame_.left, frame_.top,
                          Css(desk.ResolveColor(form.Color)), least.width, least.height);
    FontChanged();
    windows[id_] = this;
    // Shapes have no element of their own until the window draws them.
    for (const TShape* shape : form.Shapes()) Draw(*shape);
  }
  ~NativeWindow() override {
    windows.erase(id_);
    forms_page_window_free(id_);
  }

  // --- WindowPeer ---
  void SetCaption(const std::string& utf8) override { forms_page_window_caption(id_, utf8.c_str()); }
  void SetPosition(Integer left, Integer top) override { forms_page_window_place(id_, left, top); }
  void SetClientSize(Integer width, Integer height) override {
    own_ = {width + frame_.left + frame_.right, height + frame_.top + frame_.bottom};
    forms_page_window_size(id_, width, height);
  }
  void SetVisible(bool v) override {
    if (v) ShowPlaced();
    forms_page_window_visible(id_, v);
  }
  void FontChanged() override {
    const TFont& f = form_.Font;
    // The layout's font colour is not kept: text is in the desktop's button text colour.
    forms_page_window_font(id_, FontPixels(f), Css(desk_.ResolveColor(clBtnText)));
    for (const auto& [id, button] : buttons) {
      if (button->Window() == id_) button->FitCaption(button->FittedWidth());
    }
  }
  void InvalidateShape(const TRect&, const std::string& name) override {
    for (const TShape* shape : form_.Shapes()) {
      if (shape->Name == name) Draw(*shape);
    }
  }
  FrameExtents Frame() const override { return frame_; }
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override {
    return std::make_unique<NativeButton>(desk_, id_, button);
  }

  // --- From the page, in client coordinates ---
  void PointerAt(int x, int y, TShiftState shift) {
    if (pointer_.MovedTo(x, y)) form_.MouseMove(shift, x, y);
  }
  void PointerLeft() { pointer_.Left(); }
  bool KeyDown(Key key, TShiftState shift) { return form_.KeyDown(key, shift); }
  bool KeyUp(Key key, TShiftState shift) { return form_.KeyUp(key, shift); }
  void Moved(int left, int top) { form_.NativeMoved(left, top); }
  // The user sized the window: that size is its own from now on.
  void Resized(int clientWidth, int clientHeight) {
    own_ = {clientWidth + frame_.left + frame_.right, clientHeight + frame_.top + frame_.bottom};
    form_.NativeResized(clientWidth, clientHeight);
  }
  void CloseRequested() { form_.CloseRequested(); }

  // --- Where the window stands on the page's desktop (core/placement.h) ---
  // The desktop above the task bar changed size. A window the area made smaller than its own
  // size gets that size back as far as the new area lets (a docked tool closed, a phone turned
  // back); the others stay, unless they stood wholly on the old area and no longer fit on the
  // new one, or their title bar left it.
  void WorkAreaChanged() {
    const TRect area = WorkArea();
    const TRect now = Outer();
    const TRect own{now.Left, now.Top, own_.width, own_.height};
    if (form_.Visible()) {
      ShowAt(own == now ? AfterWorkAreaChange(now, Sizeable(), frame_, area_, area, ends_)
                        : PlaceOnWorkArea(own, Sizeable(), frame_, area, ends_));
    }
    area_ = area;
  }
  // The user dragged the title bar to (left, top): a grip of its caption stays where a finger
  // can take it.
  void DraggedTo(int left, int top) {
    TRect dragged = Outer();
    dragged.Left = left;
    dragged.Top = top;
    ShowAt(KeepTitleBarReachable(dragged, frame_, WorkArea(), ends_));
  }

 private:
  // Shown: where the rule puts it. The page draws it there by the stylesheet's own form of the
  // rule, over the desktop's size, so that a page can show the window before any script has run
  // and look the same once the program runs; the layer hears of the place and size as after a
  // move and a resize by the user.
  void ShowPlaced() {
    if (own_.width == 0) own_ = {form_.Width(), form_.Height()};
    area_ = WorkArea();
    const TRect shown = PlaceOnWorkArea(Outer(), Sizeable(), frame_, area_, ends_);
    forms_page_window_place_on_area(id_, shown.Left, shown.Top, ClientWidthOf(shown), ClientHeightOf(shown));
    ReportToLayer(shown);
  }
  void ShowAt(const TRect& r) {
    forms_page_window_bounds(id_, r.Left, r.Top, ClientWidthOf(r), ClientHeightOf(r));
    ReportToLayer(r);
  }
  // The layer hears of the window's outer rectangle `r` as after the user's move and resize.
  void ReportToLayer(const TRect& r) {
    if (r.Left != form_.Left() || r.Top != form_.Top()) form_.NativeMoved(r.Left, r.Top);
    if (ClientWidthOf(r) != form_.ClientWidth() || ClientHeightOf(r) != form_.ClientHeight()) {
      form_.NativeResized(ClientWidthOf(r), ClientHeightOf(r));
    }
  }
  TRect Outer() const { return {form_.Left(), form_.Top(), form_.Width(), form_.Height()}; }
  Integer ClientWidthOf(const TRect& outer) const { return outer.Width - frame_.left - frame_.right; }
  Integer ClientHeightOf(const TRect& outer) const { return outer.Height - frame_.top - frame_.bottom; }
  bool Sizeable() const { return form_.BorderStyle == bsSizeable; }
  static TRect WorkArea() {
    int width = 0, height = 0;
    forms_page_work_area(&width, &height);
    return {0, 0, width, height};
  }

  void Draw(const TShape& shape) {
    const TRect box = shape.CircleBox();
    const TBrush& brush = *shape.Brush();
    forms_page_shape(id_, shape.Name.c_str(), box.Left, box.Top, box.Width, box.Height,
                     Css(desk_.ResolveColor(shape.Pen()->Color())),
                     brush.Style() == bsSolid ? Css(desk_.ResolveColor(brush.Color())) : -1, shape.Visible());
  }

  int id_;
  Backend& desk_;
  TForm& form_;
  FrameExtents frame_;
  TitleBarEnds ends_;
  WindowSize own_;  // the size the layout or the user gave it, which the area may have cut
  TRect area_;      // the work area it was last placed on
  PointerPlace pointer_;
};

class Timer final : public TimerPeer {
 public:
  Timer(Integer intervalMs, std::function<void()> tick) : id_(++lastId), tick_(std::move(tick)) {
    timers[id_] = this;
    forms_page_timer_start(id_, intervalMs);
  }
  ~Timer() override {
    timers.erase(id_);
    forms_page_timer_stop(id_);
  }
  // The tick may destroy this timer.
  void Tick() { tick_(); }

 private:
  int id_;
  std::function<void()> tick_;
};

}  // namespace

FrameExtents FrameFor(TFormBorderStyle style) {
  constexpr Integer kCaption = 18;
  const Integer border = style == bsSizeable ? 4 : 3;
  return {border, border, border + kCaption, border};
}

// As classic.css draws the title bar: 2 px in from the frame, the 16-px icon and 3 px after it at
// the start; 16-px border icons, the close box 2 px apart from the others, at the end.
TitleBarEnds TitleBarEndsFor(TFormBorderStyle style, TBorderIcons icons) {
  const FrameExtents frame = FrameFor(style);
  constexpr Integer kInset = 2, kIcon = 16 + 3, kButton = 16, kCloseGap = 2;
  // Every window has the system menu's icon and the close box; the minimise and maximise boxes
  // come together.
  const Integer boxWidths = icons & biMaximize ? 3 * kButton + kCloseGap : kButton + kCloseGap;
  return {frame.left + kInset + kIcon, frame.right + kInset + boxWidths};
}

Desktop::Desktop() = default;
Desktop::~Desktop() = default;

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<NativeWindow>(*this, form); }

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  return std::make_unique<Timer>(intervalMs, std::move(tick));
}

void Desktop::Run(TApplication& app) {
  while (!app.Terminated()) forms_page_wait();
}

void Desktop::Quit() { forms_page_wake(); }

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  return FindEmbeddedResource(name);
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
  forms_page_error(title.c_str(), message.c_str());
}

void Desktop::Ended(int status) { forms_page_ended(status); }

}  // namespace forms::web

// What the page reports, by the ids the backend gave its elements. An id that no longer names
// anything (a window already destroyed) is ignored.
using namespace forms::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE void forms_web_pointer(int window, int x, int y, int shift) {
  if (auto* w = Find(windows, window)) w->PointerAt(x, y, static_cast<forms::TShiftState>(shift));
}

EMSCRIPTEN_KEEPALIVE void forms_web_pointer_left(int window) {
  if (auto* w = Find(windows, window)) w->PointerLeft();
}

// key: 0 Tab, 1 Space, 2 Enter; down: 1 pressed (or repeated), 0 released. Returns whether the
// layer used the key.
EMSCRIPTEN_KEEPALIVE int forms_web_key(int window, int key, int down, int shift) {
  static constexpr forms::Key kKeys[] = {forms::Key::Tab, forms::Key::Space, forms::Key::Enter};
  auto* w = Find(windows, window);
  if (!w || key < 0 || key > 2) return 0;
  const auto s = static_cast<forms::TShiftState>(shift);
  return down ? w->KeyDown(kKeys[key], s) : w->KeyUp(kKeys[key], s);
}

EMSCRIPTEN_KEEPALIVE void forms_web_moved(int window, int left, int top) {
  if (auto* w = Find(windows, window)) w->Moved(left, top);
}

EMSCRIPTEN_KEEPALIVE void forms_web_resized(int window, int clientWidth, int clientHeight) {
  if (auto* w = Find(windows, window)) w->Resized(clientWidth, clientHeight);
}

EMSCRIPTEN_KEEPALIVE void forms_web_dragged(int window, int left, int top) {
  if (auto* w = Find(windows, window)) w->DraggedTo(left, top);
}

EMSCRIPTEN_KEEPALIVE void forms_web_work_area_changed(int window) {
  if (auto* w = Find(windows, window)) w->WorkAreaChanged();
}

EMSCRIPTEN_KEEPALIVE void forms_web_close(int window) {
  if (auto* w = Find(windows, window)) w->CloseRequested();
}

EMSCRIPTEN_KEEPALIVE void forms_web_click(int button) {
  if (auto* b = Find(buttons, button)) b->Clicked();
}

EMSCRIPTEN_KEEPALIVE void forms_web_focus(int button) {
  if (auto* b = Find(buttons, button)) b->Focused();
}

EMSCRIPTEN_KEEPALIVE void forms_web_tick(int timer) {
  if (auto* t = Find(timers, timer)) t->Tick();
}
}
