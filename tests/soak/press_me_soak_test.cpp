// A million ticks of the jumping button.
#include <gtest/gtest.h>

#include <array>

#include "Unit1.h"
#include "headless/headless.h"
#include "soak.h"

using namespace forms;

TEST(PressMeSoak, AMillionTicksLandOnTheGridAndKeepTheMemory) {
  headless::Options options;
  options.log = false;
  headless::Desktop desk(options);
  std::array<long long, 9> counts{};
  long memoryAtTenth = 0, memoryAtEnd = 0;
  desk.SetUser([&](headless::Desktop& d) {
    TButton& b = *Form1->Button1;
    for (int i = 0; i < 1'000'000; ++i) {
      d.Advance(500);
      // Integer division turns the place back into a cell: Left 210 gives col 2 and Top 60 gives
      // row 1, counted in slot 1 * 3 + 2 = 5. Left 215 would also give col 2, so the checks below
      // multiply back to catch such a remainder.
      const Integer col = (b.Left() - 10) / 100, row = (b.Top() - 10) / 50;
      ASSERT_TRUE(b.Visible());
      ASSERT_EQ(b.Left(), col * 100 + 10);
      ASSERT_EQ(b.Top(), row * 50 + 10);
      ASSERT_TRUE(col >= 0 && col < 3 && row >= 0 && row < 3) << b.Left() << "," << b.Top();
      ++counts[static_cast<std::size_t>(row * 3 + col)];
      if (i == 100'000) memoryAtTenth = ResidentKiB();
    }
    memoryAtEnd = ResidentKiB();
    EXPECT_EQ(d.Now(), 500'000'000);
    d.PressKey(*Form1, Key::Enter);
  });
  EXPECT_EQ(Start(desk, "Tumbrik", ProgramMain), 0);
  // An even spread gives each cell about 111,111 ticks, so counts from roughly 109,111 to 113,111
  // pass.
  for (long long c : counts) EXPECT_NEAR(static_cast<double>(c), 1e6 / 9, 2000);
  EXPECT_LE(memoryAtEnd - memoryAtTenth, 512) << memoryAtTenth << " KiB -> " << memoryAtEnd << " KiB";
}
