// The process entry point of a Windows program: mingw's start-up code calls main for GUI
// programs as well as for console ones.
#include <string>

#include "desktop.h"

int main() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path was cut short
  }
  forms::win32::Desktop desktop(GetModuleHandleW(nullptr));
  return forms::Start(desktop, forms::win32::Narrow(path), ProgramMain);
}
