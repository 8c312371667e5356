// The screen density the system reports.
#include "desktop.h"

namespace forms::win32 {

namespace {

// Functions that only newer systems have are looked up at run time.
template <class Fn>
Fn SystemFunction(const wchar_t* module, const char* name) {
  const HMODULE handle = GetModuleHandleW(module);
  if (!handle) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

}  // namespace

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

}  // namespace forms::win32
