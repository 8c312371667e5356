#include "desktop.h"

#include <commctrl.h>

#include "icon.h"
#include "window.h"

namespace forms::win32 {

namespace {

constexpr wchar_t kApplicationClass[] = L"FormsApplication";

}  // namespace

Desktop::Desktop(HINSTANCE instance) : instance_(instance) {
  current_ = this;
  // Version 6 of the common controls (the manifest asks for it) draws buttons in the
  // desktop's visual style once it is loaded.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  const Icons icons = LoadMainIcons(instance_);
  icon_ = icons.icon;
  smallIcon_ = icons.smallIcon;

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
  current_ = nullptr;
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
      if (current_ && current_->lastActive_ && IsWindowVisible(current_->lastActive_) &&
          IsWindowEnabled(current_->lastActive_)) {
        SetFocus(current_->lastActive_);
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

void Desktop::Run(TApplication& app) {
  MSG msg;
  while (!app.Terminated()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (Keyboard(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Desktop::Quit() { PostQuitMessage(0); }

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

}  // namespace forms::win32
