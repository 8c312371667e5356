/*
 * Pins the generator's exact sequence, its even spread and its seeding; the state is the global
 * RandSeed, so each test sets it first.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/random.h"

using namespace forms;

// From state 0: 1, 134775814, 3698175007, 870078620, 1172187917, ...
TEST(Random, UnseededDrawsArePinned) {
  struct Case {
    Integer n;
    // The draws match state * n / 2^32, rounded down: 3698175007 * 9 / 2^32 is 7.7, hence the
    // third draw, 7.
    std::array<Integer, 10> draws;
  } cases[] = {
      {9, {0, 0, 7, 1, 2, 6, 2, 1, 3, 3}},
      {4, {0, 0, 3, 0, 1, 2, 1, 0, 1, 1}},
      {100, {0, 3, 86, 20, 27, 67, 31, 16, 37, 42}},
  };
  for (const Case& c : cases) {
    RandSeed = 0;
    for (std::size_t i = 0; i < c.draws.size(); ++i) EXPECT_EQ(Random(c.n), c.draws[i]) << "n=" << c.n << " draw " << i;
  }
  RandSeed = 0;
  Random(9);
  Random(9);
  EXPECT_EQ(RandSeed, 134775814u);
}

TEST(Random, EmptyRangeGivesZeroButAdvances) {
  RandSeed = 0;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(RandSeed, 134775814u);
}

TEST(Random, IsUniformOverManyDraws) {
  // A fixed seed makes the outcome the same on every run, so the chi-square limit cannot fail by
  // chance.
  RandSeed = 12345;
  constexpr int kCells = 9, kDraws = 900000;
  std::array<int, kCells> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const Integer v = Random(kCells);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, kCells);
    ++counts[static_cast<std::size_t>(v)];
  }
  double chi2 = 0;
  const double expected = double(kDraws) / kCells;
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 26.1);  // 8 degrees of freedom, p = 0.001
}

TEST(Random, RandomizeSeedsFromTheClock) {
  RandSeed = 0;
  Randomize();
  const std::uint32_t first = RandSeed;
  std::uint32_t other = first;
  // Calls close together may give the same seed, so it retries, with a bound to keep the test from
  // hanging.
  for (int i = 0; i < 1000 && other == first; ++i) {
    Randomize();
    other = RandSeed;
  }
  EXPECT_NE(first, 0u);
  EXPECT_NE(other, first);
}
