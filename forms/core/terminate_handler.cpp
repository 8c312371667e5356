// What std::terminate runs, for every program and module of the layer. libstdc++'s own handler
// of this name writes the exception's type demangled, and so links the C++ demangler (some 46 kB)
// into everything that can throw: a quarter of each i686 executable as it would be, and some 6 %
// of each Linux program (docs/performance.md, "Library internals"). Defining the
// handler keeps the linker from taking libstdc++'s: it says what ended the program without the
// type's name, then aborts as libstdc++'s does.
//
// It works only in an object the link takes before libstdc++ (not in an archive of the layer):
// each backend's build compiles this file into every program and module it links. It leans on
// libstdc++'s insides (the handler's name, that it is the default one, and that it sits in an
// archive member of its own) as GCC 12's has them: a newer library fails the build here until
// they are checked again, and scripts/check-windows-exe.sh and the Linux install test fail a
// program that carries the demangler after all.
#include <cstdio>
#include <cstdlib>
#include <exception>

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
