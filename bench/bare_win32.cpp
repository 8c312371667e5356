// The Win32 yardstick of the programs' size and start-up: one window with two push buttons
// straight on the system's API, written with the C++ the programs use (classes with virtual
// functions and RTTI, std::string and std::wstring, std::vector, std::map, std::function,
// std::unique_ptr, exceptions caught around each handler and shown in a message box) and built
// like them (i686 mingw-w64, -Os, static, stripped, GUI subsystem), with nothing of the form
// layer: no layouts, no placement rules, no density handling.
#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring Widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

class Control {
 public:
  virtual ~Control() = default;
  virtual void Click() {}
  HWND hwnd = nullptr;
};

class Button : public Control {
 public:
  Button(HWND parent, int id, const std::string& caption, RECT r, bool isDefault, std::function<void()> onClick)
      : onClick_(std::move(onClick)) {
    hwnd = CreateWindowW(L"BUTTON", Widen(caption).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                         r.left, r.top, r.right, r.bottom, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         nullptr, nullptr);
  }
  void Click() override {
    if (onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

std::vector<std::unique_ptr<Control>> controls;
std::map<int, Control*> byId;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (const auto it = byId.find(LOWORD(wparam)); it != byId.end()) {
        try {
          if (auto* button = dynamic_cast<Button*>(it->second)) button->Click();
        } catch (const std::exception& e) {
          MessageBoxW(window, Widen(e.what()).c_str(), L"Bare", MB_OK | MB_ICONERROR);
        }
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"Bare";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"Bare", L"Form1", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 155, 107,
                              306, 229, nullptr, nullptr, instance, nullptr);
  int moves = 0;
  controls.push_back(std::make_unique<Button>(window, 1, "Нажми меня!", RECT{10, 10, 80, 30}, false, [&moves] {
    if (++moves > 1000) throw std::runtime_error("too many moves");
  }));
  controls.push_back(std::make_unique<Button>(window, 2, "Выход", RECT{110, 160, 80, 30}, true,
                                              [window] { DestroyWindow(window); }));
  for (std::size_t i = 0; i < controls.size(); ++i) byId[static_cast<int>(i) + 1] = controls[i].get();
  ShowWindow(window, show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  controls.clear();
  return static_cast<int>(msg.wParam);
}
