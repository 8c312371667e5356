/*
 * Runs a table of border styles and requested icons through ShownBorderIcons and compares each
 * result with the icons the frame is expected to show.
 */
#include <gtest/gtest.h>

#include "core/border_icons.h"

using namespace forms;

TEST(BorderIcons, FrameShowsTheIconsItsStyleAllows) {
  const struct {
    // Bit sets: bsDialog cuts all three icons down to biSystemMenu, and biMinimize asked for
    // without biSystemMenu leaves 0.
    TFormBorderStyle style;
    TBorderIcons asked, shown;
  } cases[] = {
      {bsSizeable, biSystemMenu | biMinimize | biMaximize, biSystemMenu | biMinimize | biMaximize},
      {bsSingle, biSystemMenu | biMinimize | biMaximize, biSystemMenu | biMinimize | biMaximize},
      {bsSingle, biSystemMenu, biSystemMenu},
      {bsSingle, biSystemMenu | biMaximize, biSystemMenu | biMaximize},
      {bsSizeable, biMinimize | biMaximize, 0},  // no system menu: no boxes at all
      {bsDialog, biSystemMenu | biMinimize | biMaximize, biSystemMenu},
      {bsDialog, biMinimize, 0},
      {bsNone, biSystemMenu | biMinimize | biMaximize, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownBorderIcons(c.style, c.asked), c.shown)
        << "style " << static_cast<int>(c.style) << ", icons " << c.asked;
  }
}
