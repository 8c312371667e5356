#include "win32.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/form.h"

namespace forms::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"FormsWindow";
constexpr wchar_t kApplicationClass[] = L"FormsApplication";
// Control ids start above the dialog manager's own (IDOK, IDCANCEL, ...), so that Enter with
// no target and Escape click nothing.
constexpr int kFirstButtonId = 100;

Desktop* desktop = nullptr;

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height}; }

COLORREF ToColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

POINT PointFromParam(LPARAM lp) {
  return {static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))),
          static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)))};
}

// Functions that only newer systems have are looked up at run time.
template <class Fn>
Fn SystemFunction(const wchar_t* module, const char* name) {
  const HMODULE handle = GetModuleHandleW(module);
  if (!handle) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

std::wstring FaceName(const std::string& name) {
  // The old bitmap face lacks most scripts and does not scale; the dialog alias names the
  // system's own user-interface face.
  if (name.empty() || name == "MS Sans Serif") return L"MS Shell Dlg 2";
  return Widen(name);
}

HFONT MakeFont(const TFont& font) {
  LOGFONTW lf{};
  lf.lfHeight = font.Height;
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Italic;
  lf.lfUnderline = font.Underline;
  lf.lfStrikeOut = font.StrikeOut;
  lf.lfCharSet = static_cast<BYTE>(font.Charset);
  const std::wstring face = FaceName(font.Name);
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// ---- Buttons ----

class Desktop::Button : public ButtonPeer {
 public:
  Button(Window& window, TButton& button, int id);
  ~Button() override;
  void SetBounds(const TRect& b) override {
    SetWindowPos(hwnd_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetCaption(const std::string& utf8) override { SetWindowTextW(hwnd_, Widen(utf8).c_str()); }
  void SetVisible(bool visible) override {
    if (!visible) GiveUpFocus();
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
  void SetEnabled(bool enabled) override {
    if (!enabled) GiveUpFocus();
    EnableWindow(hwnd_, enabled);
  }
  void SetDefault(bool isDefault) override {
    SendMessageW(hwnd_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  void SetFocus() override { ::SetFocus(hwnd_); }

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  TButton& Control() const { return button_; }

 private:
  // A window with no focused control would get keys as system keys, which the dialog keys
  // ignore; the focus goes to the window itself when its control can no longer hold it.
  void GiveUpFocus() {
    if (GetFocus() == hwnd_) ::SetFocus(GetParent(hwnd_));
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data);

  Window& window_;
  TButton& button_;
  int id_;
  HWND hwnd_ = nullptr;
};

// ---- Windows ----

class Desktop::Window : public WindowPeer {
 public:
  Window(Desktop& desk, TForm& form);
  ~Window() override;

  void SetCaption(const std::string& utf8) override { SetWindowTextW(hwnd_, Widen(utf8).c_str()); }
  void SetPosition(Integer left, Integer top) override {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetClientSize(Integer width, Integer height) override;
  void SetVisible(bool visible) override;
  void InvalidateShape(const TRect& bounds, const std::string&) override {
    const RECT r = ToRect(bounds);
    InvalidateRect(hwnd_, &r, TRUE);
  }
  void FontChanged() override;
  FrameExtents Frame() const override;
  std::unique_ptr<ButtonPeer> MakeButton(TButton& button) override;

  HWND Handle() const { return hwnd_; }
  HFONT Font() const { return font_; }
  TForm& Form() const { return form_; }
  Desktop& Desk() const { return desk_; }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  Button* ButtonPeerOf(const TButton* button) const {
    return button ? dynamic_cast<Button*>(button->Peer()) : nullptr;
  }
  Button* ButtonById(int id) const;
  void Paint(HDC dc) const;
  RECT FrameFor(Integer width, Integer height) const;
  void FitClient(Integer width, Integer height);
  void DensityChanged(Integer pixelsPerInch, const RECT& suggested);

  Desktop& desk_;
  TForm& form_;
  DWORD style_ = WS_CLIPCHILDREN;
  DWORD exStyle_ = 0;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  HWND hwnd_ = nullptr;
  int nextId_ = kFirstButtonId;
  std::vector<Button*> buttons_;
  // While a density change scales the form, the size comes from the suggested rectangle.
  bool changingDensity_ = false;
  friend class Desktop::Button;
};

Desktop::Button::Button(Window& window, TButton& button, int id) : window_(window), button_(button), id_(id) {
  DWORD style = WS_CHILD | (button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (button.Visible()) style |= WS_VISIBLE;
  if (!button.Enabled()) style |= WS_DISABLED;
  if (button.TabStop()) style |= WS_TABSTOP;
  const TRect& b = button.BoundsRect();
  hwnd_ = CreateWindowExW(0, L"BUTTON", Widen(button.Caption()).c_str(), style, b.Left, b.Top, b.Width,
                          b.Height, window.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          window.Desk().instance_, nullptr);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font()), FALSE);
  SetWindowSubclass(hwnd_, &Button::Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Desktop::Button::~Button() {
  std::erase(window_.buttons_, this);
  RemoveWindowSubclass(hwnd_, &Button::Proc, 0);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK Desktop::Button::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Button*>(data);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (desktop && desktop->PointerMoved(hwnd, lp)) {
        const POINT p = PointFromParam(lp);
        self->button_.MouseMove(ShiftFromKeys(wp), p.x, p.y);
      }
      break;
    case WM_SETFOCUS:
      if (TForm* form = self->button_.Parent()) form->FocusTaken(&self->button_);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

Desktop::Window::Window(Desktop& desk, TForm& form) : desk_(desk), form_(form) {
  switch (form.BorderStyle) {
    case bsNone: style_ |= WS_POPUP; break;
    case bsSingle: style_ |= WS_CAPTION; break;
    case bsSizeable: style_ |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      style_ |= WS_CAPTION;
      exStyle_ |= WS_EX_DLGMODALFRAME;
      break;
  }
  if (form.BorderStyle != bsNone && (form.BorderIcons & biSystemMenu)) {
    style_ |= WS_SYSMENU;
    if (form.BorderStyle != bsDialog) {
      if (form.BorderIcons & biMinimize) style_ |= WS_MINIMIZEBOX;
      if (form.BorderIcons & biMaximize) style_ |= WS_MAXIMIZEBOX;
    }
  }

  font_ = MakeFont(form.Font);
  background_ = CreateSolidBrush(ToColorRef(desk.ResolveColor(form.Color)));

  const RECT outer = FrameFor(form.ClientWidth(), form.ClientHeight());
  hwnd_ = CreateWindowExW(exStyle_, kFormClass, Widen(form.Caption()).c_str(), style_, form.Left(),
                          form.Top(), outer.right - outer.left, outer.bottom - outer.top,
                          desk.ApplicationWindow(), nullptr, desk.instance_, this);
  if (!hwnd_) throw std::runtime_error("cannot create the window " + form.Name);
  desk_.windows_[hwnd_] = this;
  // The system may give the frame another size than predicted (themes, density): the client
  // area is what the layout fixes.
  SetClientSize(form.ClientWidth(), form.ClientHeight());
}

Desktop::Window::~Window() {
  desk_.windows_.erase(hwnd_);
  if (desk_.lastActive_ == hwnd_) desk_.lastActive_ = nullptr;
  // No more events for the form: it is being destroyed.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
  DeleteObject(font_);
  DeleteObject(background_);
}

RECT Desktop::Window::FrameFor(Integer width, Integer height) const {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style_, FALSE, exStyle_);
  return r;
}

void Desktop::Window::SetClientSize(Integer width, Integer height) {
  if (changingDensity_) return;
  const RECT outer = FrameFor(width, height);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  FitClient(width, height);
}

// Corrects the outer size by what the client area lacks or has too much.
void Desktop::Window::FitClient(Integer width, Integer height) {
  RECT client, window;
  GetClientRect(hwnd_, &client);
  if (IsIconic(hwnd_) || IsZoomed(hwnd_) || (client.right == width && client.bottom == height)) return;
  GetWindowRect(hwnd_, &window);
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + width - client.right,
               window.bottom - window.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A per-monitor-aware window is not scaled by the system: on a screen of another density it
// scales itself, from the density it is drawn at, and takes the rectangle the system suggests,
// which keeps it on that screen where the user put it.
void Desktop::Window::DensityChanged(Integer pixelsPerInch, const RECT& suggested) {
  changingDensity_ = true;
  form_.ChangeScale(pixelsPerInch, form_.CurrentPixelsPerInch());
  changingDensity_ = false;
  const Integer width = form_.ClientWidth(), height = form_.ClientHeight();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The suggested size frames the scaled client area up to rounding: the layer's size holds.
  FitClient(width, height);
}

void Desktop::Window::FontChanged() {
  const HFONT old = font_;
  font_ = MakeFont(form_.Font);
  for (Button* b : buttons_) SendMessageW(b->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  DeleteObject(old);
}

void Desktop::Window::SetVisible(bool visible) {
  if (visible) ShowWindow(desk_.ApplicationWindow(), SW_SHOWNOACTIVATE);
  ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
  if (visible) SetForegroundWindow(hwnd_);
}

FrameExtents Desktop::Window::Frame() const {
  if (IsIconic(hwnd_)) {
    // A minimised window's rectangle is its icon's: the frame is the one it had.
    const RECT r = FrameFor(0, 0);
    return {-r.left, r.right, -r.top, r.bottom};
  }
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  return {origin.x - window.left, window.right - (origin.x + client.right), origin.y - window.top,
          window.bottom - (origin.y + client.bottom)};
}

std::unique_ptr<ButtonPeer> Desktop::Window::MakeButton(TButton& button) {
  auto peer = std::make_unique<Button>(*this, button, nextId_++);
  // The dialog keys walk the children in z-order: keep it in TabOrder, ties in creation order.
  // buttons_ is kept in that order too.
  const auto at = std::find_if(buttons_.begin(), buttons_.end(),
                               [&](const Button* b) { return b->Control().TabOrder() > button.TabOrder(); });
  const HWND after = at == buttons_.begin() ? HWND_TOP : (*(at - 1))->Handle();
  SetWindowPos(peer->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  buttons_.insert(at, peer.get());
  return peer;
}

Desktop::Button* Desktop::Window::ButtonById(int id) const {
  for (Button* b : buttons_) {
    if (b->Id() == id) return b;
  }
  return nullptr;
}

void Desktop::Window::Paint(HDC dc) const {
  for (const TShape* shape : form_.Shapes()) {
    if (!shape->Visible()) continue;
    const TPen& pen = *shape->Pen();
    const TBrush& brush = *shape->Brush();
    HPEN hpen = pen.Style() == psClear
                    ? nullptr
                    : CreatePen(PS_INSIDEFRAME, pen.Width(), ToColorRef(desk_.ResolveColor(pen.Color())));
    HBRUSH hbrush =
        brush.Style() == bsClear ? nullptr : CreateSolidBrush(ToColorRef(desk_.ResolveColor(brush.Color())));
    HGDIOBJ oldPen = SelectObject(dc, hpen ? static_cast<HGDIOBJ>(hpen) : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, hbrush ? static_cast<HGDIOBJ>(hbrush) : GetStockObject(NULL_BRUSH));
    const RECT r = ToRect(shape->FigureRect());
    if (shape->Shape() == stEllipse || shape->Shape() == stCircle)
      Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (hpen) DeleteObject(hpen);
    if (hbrush) DeleteObject(hbrush);
  }
}

LRESULT CALLBACK Desktop::Window::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
    return self->Handle(msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Desktop::Window::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) {
        if (Button* b = ButtonById(LOWORD(wp))) b->Control().Click();
        return 0;
      }
      break;
    case DM_GETDEFID:
      // Enter on a window with no focused default-style button: the layer's rule picks the
      // button (the focused one, else the default one).
      if (Button* b = ButtonPeerOf(form_.EnterTarget())) return MAKELRESULT(b->Id(), DC_HASDEFID);
      return 0;
    case WM_MOUSEMOVE:
      if (desk_.PointerMoved(hwnd_, lp)) {
        const POINT p = PointFromParam(lp);
        form_.MouseMove(ShiftFromKeys(wp), p.x, p.y);
      }
      return 0;
    case WM_SETFOCUS: {
      const TButton* active = form_.ActiveControl();
      if (Button* b = ButtonPeerOf(active); b && active->CanFocus()) ::SetFocus(b->Handle());
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) desk_.lastActive_ = hwnd_;
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, background_);
      return 1;
    }
    case WM_CTLCOLORBTN:
      // The corners around a rounded button show the window's colour.
      return reinterpret_cast<LRESULT>(background_);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED) form_.NativeResized(LOWORD(lp), HIWORD(lp));
      break;
    case WM_MOVE: {
      RECT r;
      GetWindowRect(hwnd_, &r);
      if (!IsIconic(hwnd_)) form_.NativeMoved(r.left, r.top);
      break;
    }
    case WM_SYSCOMMAND:
      // The main window minimises the application window, which hides every window it owns
      // and keeps the task-bar button to restore them.
      if ((wp & 0xFFF0) == SC_MINIMIZE && Application && Application->MainForm() == &form_) {
        ShowWindow(desk_.ApplicationWindow(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_GETMINMAXINFO:
      // A fixed frame holds exactly the layout's client area, however small: the system's
      // least tracking size would otherwise widen a narrow window.
      if (form_.BorderStyle != bsSizeable) {
        const RECT frame = FrameFor(0, 0);
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
      }
      break;
    case WM_DPICHANGED:
      DensityChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_CLOSE: form_.CloseRequested(); return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ---- Timers ----

class Desktop::Timer : public TimerPeer {
 public:
  Timer(Desktop& desk, UINT_PTR id) : desk_(desk), id_(id) {}
  ~Timer() override {
    KillTimer(nullptr, id_);
    desk_.timers_.erase(id_);
  }

 private:
  Desktop& desk_;
  UINT_PTR id_;
};

void CALLBACK Desktop::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (!desktop) return;
  const auto it = desktop->timers_.find(id);
  if (it == desktop->timers_.end()) return;
  const std::function<void()> tick = it->second;  // the tick may stop (destroy) its own timer
  tick();
}

// ---- The desktop ----

Desktop::Desktop(HINSTANCE instance) : instance_(instance) {
  desktop = this;
  // Version 6 of the common controls (the manifest asks for it) draws buttons in the
  // desktop's visual style once it is loaded.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  icon_ = LoadIconW(instance_, L"MAINICON");
  if (icon_) {
    smallIcon_ = static_cast<HICON>(LoadImageW(
        instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  } else {
    icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  }

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Window::Proc;
  wc.hInstance = instance_;
  wc.hIcon = icon_;
  wc.hIconSm = smallIcon_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = &Desktop::ApplicationProc;
  wc.lpszClassName = kApplicationClass;
  RegisterClassExW(&wc);
}

Desktop::~Desktop() {
  for (const auto& [id, tick] : timers_) KillTimer(nullptr, id);
  if (appWindow_) DestroyWindow(appWindow_);
  if (smallIcon_) DestroyIcon(smallIcon_);
  desktop = nullptr;
}

HWND Desktop::ApplicationWindow() {
  if (appWindow_) return appWindow_;
  // Zero-sized in the middle of the screen: invisible, yet a shown, unowned window with a
  // caption, which is what earns a task-bar button.
  const std::wstring title = Widen(Application ? Application->Title() : std::string());
  appWindow_ = CreateWindowExW(0, kApplicationClass, title.c_str(),
                               WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                               GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                               nullptr, nullptr, instance_, nullptr);
  return appWindow_;
}

LRESULT CALLBACK Desktop::ApplicationProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFOCUS:
      // Activated from its task-bar button: the form the user last worked in takes over.
      if (desktop && desktop->lastActive_ && IsWindowVisible(desktop->lastActive_) &&
          IsWindowEnabled(desktop->lastActive_)) {
        SetFocus(desktop->lastActive_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Close from the task-bar button's menu closes the main window.
      if (Application && Application->MainForm()) Application->MainForm()->CloseRequested();
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

Desktop::Window* Desktop::WindowOf(HWND hwnd) const {
  const auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second;
}

bool Desktop::PointerMoved(HWND hwnd, LPARAM lp) {
  POINT p = PointFromParam(lp);
  ClientToScreen(hwnd, &p);
  if (pointerKnown_ && p.x == lastPointer_.x && p.y == lastPointer_.y) return false;
  lastPointer_ = p;
  pointerKnown_ = true;
  return true;
}

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<Window>(*this, form); }

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  const UINT_PTR id =
      SetTimer(nullptr, 0, static_cast<UINT>(std::max(intervalMs, Integer{1})), &Desktop::TimerProc);
  if (!id) throw std::runtime_error("no timer left");
  timers_[id] = std::move(tick);
  return std::make_unique<Timer>(*this, id);
}

void Desktop::Run(TApplication& app) {
  MSG msg;
  while (!app.Terminated()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    // Dialog keys (Tab, Space, Enter, Escape) for the form the message is meant for.
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && WindowOf(root) && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Desktop::Quit() { PostQuitMessage(0); }

Integer Desktop::ScreenPixelsPerInch() const {
  using DpiForSystem = UINT(WINAPI*)();
  if (const auto dpiForSystem = SystemFunction<DpiForSystem>(L"user32.dll", "GetDpiForSystem")) {
    return static_cast<Integer>(dpiForSystem());
  }
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  HRSRC found = FindResourceW(instance_, Widen(name).c_str(), RT_RCDATA);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(instance_, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  // Resources stay mapped with the executable for the life of the process.
  return std::string_view(static_cast<const char*>(data), SizeofResource(instance_, found));
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
  HWND owner = lastActive_ && IsWindowVisible(lastActive_) ? lastActive_ : nullptr;
  MessageBoxW(owner, Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

Rgb Desktop::ResolveColor(TColor color) const {
  if (!IsSystemColor(color)) return ColorToRgb(color);
  const COLORREF c = GetSysColor(color & 0xFF);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace forms::win32
