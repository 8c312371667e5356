// A form's native window, and what the user does in it.
//
// The pointer's way in: WM_MOUSEMOVE reaches the window's procedure over the client area and the
// subclassed button's procedure over a button (button.cpp); both pass through
// Desktop::PointerMoved, which drops a report at the screen position the last one had (the
// system repeats the position whenever the window under the pointer changes), and then tell the
// form or the button, in its own coordinates.
#include "window.h"

#include <algorithm>
#include <stdexcept>

#include "button.h"
#include "colours.h"
#include "core/placement.h"
#include "font.h"
#include "input.h"
#include "work_area.h"

namespace forms::win32 {

namespace {

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height}; }

}  // namespace

Desktop::Window::Window(Desktop& desk, TForm& form) : desk_(desk), form_(form) {
  style_ |= form.BorderStyle == bsSizeable ? WS_CAPTION | WS_THICKFRAME : WS_CAPTION;
  const TBorderIcons icons = form.BorderIcons;
  if (icons & biSystemMenu) style_ |= WS_SYSMENU;
  if (icons & biMinimize) style_ |= WS_MINIMIZEBOX;
  if (icons & biMaximize) style_ |= WS_MAXIMIZEBOX;

  font_ = MakeFont(form.Font);
  background_ = CreateSolidBrush(ToColorRef(desk.ResolveColor(form.Color)));

  const RECT outer = FrameFor(form.ClientWidth(), form.ClientHeight());
  hwnd_ = CreateWindowExW(0, kFormClass, Widen(form.Caption()).c_str(), style_, form.Left(),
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

void Desktop::Window::InvalidateShape(const TRect& bounds, const std::string&) {
  const RECT r = ToRect(bounds);
  InvalidateRect(hwnd_, &r, TRUE);
}

Desktop::Button* Desktop::Window::ButtonPeerOf(const TButton* button) const {
  return button ? dynamic_cast<Button*>(button->Peer()) : nullptr;
}

RECT Desktop::Window::FrameFor(Integer width, Integer height) const {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style_, FALSE, 0);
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
  form_.ScreenDensityChanged(pixelsPerInch);
  changingDensity_ = false;
  const Integer width = form_.ClientWidth(), height = form_.ClientHeight();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The suggested size frames the scaled client area up to rounding: the layer's size holds.
  FitClient(width, height);
}

// Where the window stands on the work area of its monitor, by the layer's rule: PlaceOnWorkArea
// as it is shown, AfterWorkAreaChange once the area changed. A new place and size reach the
// layer through WM_MOVE and WM_SIZE, as after the user's move or resize. A minimised or
// maximised window is left to the system.
void Desktop::Window::FitOnWorkArea(PlacementRule rule) {
  if (IsIconic(hwnd_) || IsZoomed(hwnd_)) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  const TRect outer{r.left, r.top, r.right - r.left, r.bottom - r.top};
  // The system's title bar: every part of it but the caption's buttons moves the window.
  const TRect placed = rule(outer, form_.BorderStyle == bsSizeable, Frame(), WorkAreaAround(outer), {});
  if (placed == outer) return;
  SetWindowPos(hwnd_, nullptr, placed.Left, placed.Top, placed.Width, placed.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Desktop::Window::FontChanged() {
  const HFONT old = font_;
  font_ = MakeFont(form_.Font);
  for (Button* b : buttons_) b->FitCaption();
  DeleteObject(old);
}

void Desktop::Window::SetVisible(bool visible) {
  if (visible && !IsWindowVisible(hwnd_)) FitOnWorkArea(&PlaceOnWorkArea);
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
    HPEN hpen = CreatePen(PS_INSIDEFRAME, 1, ToColorRef(desk_.ResolveColor(pen.Color())));
    HBRUSH hbrush =
        brush.Style() == bsClear ? nullptr : CreateSolidBrush(ToColorRef(desk_.ResolveColor(brush.Color())));
    HGDIOBJ oldPen = SelectObject(dc, hpen);
    HGDIOBJ oldBrush = SelectObject(dc, hbrush ? static_cast<HGDIOBJ>(hbrush) : GetStockObject(NULL_BRUSH));
    const RECT r = ToRect(shape->CircleBox());
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(hpen);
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
    case WM_DISPLAYCHANGE:
      if (IsWindowVisible(hwnd_)) FitOnWorkArea(&AfterWorkAreaChange);
      break;
    case WM_SETTINGCHANGE:
      if (wp == SPI_SETWORKAREA && IsWindowVisible(hwnd_)) FitOnWorkArea(&AfterWorkAreaChange);
      break;
    case WM_DPICHANGED:
      DensityChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_CLOSE: form_.CloseRequested(); return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool Desktop::PointerMoved(HWND hwnd, LPARAM lp) {
  POINT p = PointFromParam(lp);
  ClientToScreen(hwnd, &p);
  return pointer_.MovedTo(p.x, p.y);
}

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<Window>(*this, form); }

}  // namespace forms::win32
