// The size a button's caption is drawn at, with a caption whose width grows by a fixed amount
// per size step, as a face's does.
#include <gtest/gtest.h>

#include "core/caption.h"

namespace forms {
namespace {

struct Fit {
  const char* name;
  Integer own, room, perSize;  // the caption is perSize pixels wide per unit of size
  Integer expected;
  Integer least = 0;  // the desktop draws no text smaller
};

void PrintTo(const Fit& f, std::ostream* os) { *os << f.name; }

class CaptionFit : public ::testing::TestWithParam<Fit> {};

TEST_P(CaptionFit, LargestSizeThatFitsDownToTwoThirds) {
  const Fit& f = GetParam();
  const Integer size = CaptionSize(f.own, f.room, [&](Integer at) {
    EXPECT_LE(at, f.own);
    EXPECT_GE(at, (f.own * 2 + 2) / 3) << "measured below the floor";
    EXPECT_GE(at, f.least) << "measured at a size the desktop does not draw";
    return at * f.perSize;
  }, f.least);
  EXPECT_EQ(size, f.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionFit,
    ::testing::Values(Fit{"FitsAtItsOwnSize", 10, 70, 6, 10}, Fit{"FitsExactly", 10, 60, 6, 10},
                      Fit{"OneSizeSmaller", 10, 54, 6, 9}, Fit{"SeveralSizesSmaller", 20, 100, 6, 16},
                      Fit{"HeldAtTwoThirds", 10, 10, 6, 7}, Fit{"FloorRoundsUp", 11, 0, 6, 8},
                      Fit{"NoRoomAtAll", 13, -4, 6, 9}, Fit{"SizeOne", 1, 0, 6, 1},
                      // A browser's minimum font size: 18 on an 11-pixel font, 10 on a 12-pixel one.
                      Fit{"LeastAboveItsOwnSizeFits", 11, 200, 6, 18, 18},
                      Fit{"LeastAboveItsOwnSizeFitsNot", 11, 68, 10, 18, 18},
                      Fit{"FitsAtTheLeast", 12, 60, 6, 10, 10}, Fit{"HeldAtTheLeast", 12, 40, 6, 10, 10},
                      Fit{"FitsAboveTheLeast", 12, 66, 6, 11, 10}, Fit{"LeastBelowTheFloor", 12, 0, 6, 8, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CaptionRoom, InsideTheFocusRectangleWithAPixelClear) {
  // The focus rectangle lies four pixels in; a pixel clear of it, the caption starts at six.
  EXPECT_EQ(CaptionRoom(60), 48);
  EXPECT_EQ(CaptionRoom(75), 63);
  EXPECT_EQ(CaptionRoom(12), 0);
}

TEST(CaptionRoom, InsideAFocusRectangleDrawnElsewhere) {
  // The browser draws the rectangle three pixels in: the caption starts at five.
  const struct {
    Integer width, inset, room;
  } cases[] = {{60, 3, 50}, {80, 3, 70}, {60, 4, 48}, {60, 0, 56}};
  for (const auto& c : cases) EXPECT_EQ(CaptionRoom(c.width, c.inset), c.room) << c.width << " at " << c.inset;
}

}  // namespace
}  // namespace forms
