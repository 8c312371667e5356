// The run-time library's pseudo-random generator.
#pragma once

#include <cstdint>

#include "types.h"

namespace forms {

// The generator's state. It starts at 0, so an unseeded program draws the same sequence on every
// run and every platform.
extern std::uint32_t RandSeed;

// A uniform integer from 0 to n - 1 (0 when n <= 0): the state advances as
// state * 134775813 + 1 (mod 2^32) and the draw is (state * n) >> 32, in 64 bits.
Integer Random(Integer n);

// Seeds the generator from the clock.
void Randomize();

}  // namespace forms
