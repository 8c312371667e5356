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
};

void PrintTo(const Fit& f, std::ostream* os) { *os << f.name; }

class CaptionFit : public ::testing::TestWithParam<Fit> {};

TEST_P(CaptionFit, LargestSizeThatFitsDownToTwoThirds) {
  const Fit& f = GetParam();
  const Integer size = CaptionSize(f.own, f.room, [&](Integer at) {
    EXPECT_LE(at, f.own);
    EXPECT_GE(at, (f.own * 2 + 2) / 3) << "measured below the floor";
    return at * f.perSize;
  });
  EXPECT_EQ(size, f.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionFit,
    ::testing::Values(Fit{"FitsAtItsOwnSize", 10, 70, 6, 10}, Fit{"FitsExactly", 10, 60, 6, 10},
                      Fit{"OneSizeSmaller", 10, 54, 6, 9}, Fit{"SeveralSizesSmaller", 20, 100, 6, 16},
                      Fit{"HeldAtTwoThirds", 10, 10, 6, 7}, Fit{"FloorRoundsUp", 11, 0, 6, 8},
                      Fit{"NoRoomAtAll", 13, -4, 6, 9}, Fit{"SizeOne", 1, 0, 6, 1}),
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
