// A million pointer moves over the runaway button, the window resized at random between them.
#include <gtest/gtest.h>

#include <random>

#include "Lorvane.h"
#include "core/random.h"
#include "headless/headless.h"
#include "soak.h"

using namespace forms;

TEST(RunawaySoak, AMillionMovesWithRandomResizesKeepTheClampAndTheMemory) {
  headless::Options options;
  options.log = false;
  headless::Desktop desk(options);
  long memoryAtTenth = 0, memoryAtEnd = 0;
  long long moves = 0;
  desk.SetUser([&](headless::Desktop& d) {
    std::mt19937 sizes(7);
    std::uniform_int_distribution<Integer> side(1, 900);
    TButton& b = *MainForm->MyFirstButton;
    for (int i = 0; i < 1'000'000; ++i) {
      if (i % 3 == 0) d.DragResize(*MainForm, side(sizes), side(sizes));
      const TRect before = b.BoundsRect();
      // Raise the movement as the desktop does when the pointer is over the button, wherever the
      // resize left it.
      b.MouseMove(0, 1, 1);
      const TRect after = b.BoundsRect();
      const Integer w = MainForm->Width(), h = MainForm->Height();
      // The clamp's postconditions: inside the outer size where the button fits; flush with the
      // far edge (so negative) where it does not.
      if (w >= after.Width) {
        ASSERT_GE(after.Left, 0) << i;
        ASSERT_LE(after.Left + after.Width, w) << i;
      } else {
        ASSERT_EQ(after.Left, w - after.Width) << i;
      }
      if (h >= after.Height) {
        ASSERT_GE(after.Top, 0) << i;
        ASSERT_LE(after.Top + after.Height, h) << i;
      } else {
        ASSERT_EQ(after.Top, h - after.Height) << i;
      }
      ASSERT_EQ(after.Width, before.Width);
      ++moves;
      if (i == 100'000) memoryAtTenth = ResidentKiB();
    }
    memoryAtEnd = ResidentKiB();
    d.CloseBox(*MainForm);
  });
  RandSeed = 0;
  EXPECT_EQ(Start(desk, "Lorvane_1", ProgramMain), 0);
  EXPECT_EQ(moves, 1'000'000);
  EXPECT_LE(memoryAtEnd - memoryAtTenth, 512) << memoryAtTenth << " KiB -> " << memoryAtEnd << " KiB";
}
