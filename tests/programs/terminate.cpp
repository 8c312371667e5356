// A program that ends in std::terminate with an exception in flight, for the Wine tests to read
// what the terminate handler of forms/core/terminate_handler.cpp writes in place of libstdc++'s.
#include <stdexcept>

#include "forms.h"

namespace {

// Called through a pointer the compiler cannot see through, so that it does not warn of the
// terminate it is meant to cause.
void (*volatile fail)() = [] { throw std::runtime_error("thrown where nothing may catch it"); };

void MustNotThrow() noexcept { fail(); }

}  // namespace

int ProgramMain() {
  MustNotThrow();
  return 0;
}
