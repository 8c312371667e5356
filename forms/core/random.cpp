#include "random.h"

#include <chrono>

namespace forms {

std::uint32_t RandSeed = 0;

Integer Random(Integer n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<Integer>((std::uint64_t{RandSeed} * static_cast<std::uint32_t>(n)) >> 32);
}

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  RandSeed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace forms
