#include "random.h"

#include <chrono>
#include <ctime>

namespace forms {

std::uint32_t RandSeed = 0;

Integer Random(Integer n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<Integer>((std::uint64_t{RandSeed} * static_cast<std::uint32_t>(n)) >> 32);
}

namespace {

// Nanoseconds since 1970 on the system clock. The C library's timespec_get where it has one
// (TIME_UTC): the browser's C++ library reads the clock in a function that may throw
// std::system_error, whose messages bring the C library's printf into the .wasm, 6.9 KB of a
// page's transfer (docs/performance.md). The same clock either way; on a clock that cannot be
// read (none of these systems) the seed is 0, as unseeded.
std::int64_t ClockTicks() {
#ifdef TIME_UTC
  std::timespec now{};
  if (std::timespec_get(&now, TIME_UTC) != TIME_UTC) return 0;
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
#else
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
#endif
}

}  // namespace

void Randomize() {
  const std::int64_t ticks = ClockTicks();
  RandSeed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace forms
