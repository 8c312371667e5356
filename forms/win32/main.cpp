// The process entry point of a Windows program: mingw's start-up code calls main for GUI
// programs as well as for console ones.
#include <cstdio>
#include <cstdlib>
#include <exception>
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

// What std::terminate runs. libstdc++'s own handler of this name writes the exception's type
// demangled, and so links the C++ demangler into every program that can throw: a quarter of
// each i686 executable as it would be (docs/performance.md, "Library internals"). Defining the
// handler here keeps the linker from taking libstdc++'s: it says what ended the program without
// the type's name, then aborts as libstdc++'s does. This leans on libstdc++'s insides (the
// handler's name, that it is the default one, and that it sits in an archive member of its own),
// as GCC 12's has them: a newer library fails the build here until they are checked again, and
// scripts/check-windows-exe.sh fails an executable that carries the demangler after all.
#if !defined(__GLIBCXX__) || _GLIBCXX_RELEASE != 12
#error "the terminate handler below replaces libstdc++'s as GCC 12 has it: check that it still does"
#endif
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::fputs("terminate called", stderr);
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      std::fputs(" after throwing an exception\n  what():  ", stderr);
      std::fputs(e.what(), stderr);
    } catch (...) {
      std::fputs(" after throwing an exception", stderr);
    }
  } else {
    std::fputs(" without an active exception", stderr);
  }
  std::fputs("\n", stderr);
  std::abort();
}
}  // namespace __gnu_cxx
