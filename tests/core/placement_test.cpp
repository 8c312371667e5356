/*
 * Checks the pure geometry that keeps windows usable on a work area, with rectangles given as
 * left, top, width and height. PlaceOnWorkArea fits a window to an area, TitleBarReachable tells
 * whether enough of its title bar is in view to take hold of, and KeepTitleBarReachable limits a
 * drag by that same measure. AfterWorkAreaChange combines the ideas: it leaves a window alone or
 * places it anew. The tests are tables of named cases, and the later ones add the title bar's
 * ends, which do not count as grip.
 */
#include <gtest/gtest.h>

#include "core/placement.h"

using namespace forms;

namespace {

// A classic frame: 4 px borders, a 19 px caption under the top border.
constexpr FrameExtents kFrame{4, 4, 23, 4};
constexpr TRect kDesktop{0, 0, 1024, 768};
constexpr TRect kPhone{0, 0, 390, 800};  // 390 x 844 less a 44 px task bar
// Both windows fit kDesktop but run off the right of kPhone, at 155 + 308 = 463 and 192 + 558 =
// 750 against 390. The first is narrower than the phone and need only move; the second is wider
// and must shrink or stick out.
constexpr TRect kForm1{155, 107, 308, 227};
constexpr TRect kMainForm{192, 132, 558, 378};

::testing::Message Describe(const TRect& r) {
  return ::testing::Message() << "{" << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << "}";
}

}  // namespace

TEST(Placement, WindowIsShownWhollyOnTheWorkAreaWhereItCan) {
  // Moving comes before resizing: a window is shifted just far enough, as in 390 - 308 = 82 for
  // kForm1 on the phone, and keeps its size if it then fits. Along a direction where it is too
  // large, it goes to the area's near edge; a resizable one is also cut to the area, while a fixed
  // one runs off the far side.
  const struct {
    const char* name;
    TRect window;
    bool resizable;
    TRect area, shown;
  } cases[] = {
      {"fits: unchanged", kForm1, false, kDesktop, kForm1},
      {"fits exactly at the far corner", {724, 468, 300, 300}, false, kDesktop, {724, 468, 300, 300}},
      {"off the right edge: moved left", kForm1, false, kPhone, {82, 107, 308, 227}},
      {"off the left and top: moved in", {-20, -5, 100, 100}, false, kDesktop, {0, 0, 100, 100}},
      {"under a task bar at the top", {10, 10, 100, 100}, false, {0, 30, 800, 570}, {10, 30, 100, 100}},
      {"off a second screen's right", {2100, 50, 300, 200}, false, {1024, 0, 1280, 1024}, {2004, 50, 300, 200}},
      {"below the bottom: moved up", {10, 700, 300, 200}, true, kDesktop, {10, 568, 300, 200}},
      {"resizable, too wide: sized to the area", kMainForm, true, kPhone, {0, 132, 390, 378}},
      {"resizable, too large both ways", kMainForm, true, {0, 0, 200, 150}, {0, 0, 200, 150}},
      {"fixed, too wide: the left part in view, where the game is", kForm1, false, {0, 0, 200, 600},
       {0, 107, 308, 227}},
      {"fixed, too high: title bar in view", kForm1, false, {0, 0, 1000, 100}, {155, 0, 308, 227}},
      {"fixed, too large both ways", kForm1, false, {0, 0, 160, 120}, {0, 0, 308, 227}},
  };
  for (const auto& c : cases) {
    const TRect shown = PlaceOnWorkArea(c.window, c.resizable, kFrame, c.area);
    EXPECT_EQ(shown, c.shown) << c.name << ": got " << Describe(shown);
  }
}

TEST(Placement, TitleBarIsReachableWhileItsHeightAndAGripAreInside) {
  // The pairs of rows straddle each limit by one pixel. The whole height of the title bar, 23 px,
  // must be inside, so 777 is the lowest top on an area 800 high. Across, 48 px must be in view,
  // or the full width of a window narrower than that.
  const struct {
    const char* name;
    TRect window;
    bool reachable;
  } cases[] = {
      {"wholly inside", kForm1, true},
      {"top above the area", {100, -1, 300, 200}, false},
      {"title bar's last row on the bottom edge", {100, 800 - 23, 300, 200}, true},
      {"title bar one row below", {100, 800 - 22, 300, 200}, false},
      {"a grip's width in on the right", {390 - 48, 10, 300, 200}, true},
      {"less than a grip in on the right", {390 - 47, 10, 300, 200}, false},
      {"a grip's width in on the left", {48 - 300, 10, 300, 200}, true},
      {"less than a grip in on the left", {47 - 300, 10, 300, 200}, false},
      {"narrow window: all of it", {390 - 30, 10, 30, 30}, true},
      {"narrow window, partly out", {390 - 29, 10, 30, 30}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleBarReachable(c.window, kFrame, kPhone), c.reachable) << c.name;
  }
}

TEST(Placement, AfterTheWorkAreaChangesOnlyUnreachableWindowsArePlacedAnew) {
  // At left 300 the bar still shows 390 - 300 = 90 px, more than a grip, so the window stays
  // although most of it is off the area. At left 400 nothing shows, and it is placed as a new
  // window would be, at 390 - 300 = 90.
  const struct {
    const char* name;
    TRect window;
    bool resizable;
    TRect area, shown;
  } cases[] = {
      {"turned to portrait, bar still reachable: stays", {300, 50, 300, 200}, false, kPhone, {300, 50, 300, 200}},
      {"turned to portrait, bar out: placed", {400, 50, 300, 200}, false, kPhone, {90, 50, 300, 200}},
      {"screen shrunk under a resizable window", kMainForm, true, {0, 0, 160, 120}, {0, 0, 160, 120}},
      {"screen grown: stays", kForm1, false, kDesktop, kForm1},
  };
  for (const auto& c : cases) {
    const TRect shown = AfterWorkAreaChange(c.window, c.resizable, kFrame, c.area);
    EXPECT_EQ(shown, c.shown) << c.name << ": got " << Describe(shown);
  }
}

TEST(Placement, DraggingKeepsTheTitleBarReachable) {
  // Dragging changes the position, never the size, and a window may stay partly off the area. Far
  // left, the right edge stops at 48: -252 + 300.
  const struct {
    const char* name;
    TRect dragged, kept;
  } cases[] = {
      {"inside: as dragged", {20, 30, 300, 200}, {20, 30, 300, 200}},
      {"far up", {20, -293, 300, 200}, {20, 0, 300, 200}},
      {"far down", {20, 2000, 300, 200}, {20, 800 - 23, 300, 200}},
      {"far left", {-1000, 30, 300, 200}, {48 - 300, 30, 300, 200}},
      {"far right", {1000, 30, 300, 200}, {390 - 48, 30, 300, 200}},
      {"narrow window, far right", {1000, 30, 30, 30}, {360, 30, 30, 30}},
      {"window wider than the area", {-1000, 30, 1000, 200}, {48 - 1000, 30, 1000, 200}},
  };
  for (const auto& c : cases) {
    const TRect kept = KeepTitleBarReachable(c.dragged, kFrame, kPhone);
    EXPECT_EQ(kept, c.kept) << c.name << ": got " << Describe(kept);
    // The limit for dragging and the test for reachability have to agree to the pixel, or a window
    // could be dropped where the next check calls it lost.
    EXPECT_TRUE(TitleBarReachable(kept, kFrame, kPhone)) << c.name;
  }
}

// A title bar with the program's icon at its start (25 px in from the outer edge) and three
// border icons at its end (56 px): neither moves the window when taken.
constexpr TitleBarEnds kEnds{25, 56};

TEST(Placement, OnlyTheCaptionBetweenTheTitleBarsEndsCountsAsItsGrip) {
  // On the left, the window's right edge must reach 48 + 56 = 104, as its last 56 px are border
  // icons. On the right, its left edge may go no further than 390 - 25 - 48 = 317, which leaves
  // caption from 342 to 390.
  const struct {
    const char* name;
    TRect window;
    bool reachable;
  } cases[] = {
      {"border icons and a grip in on the left", {48 + 56 - 300, 10, 300, 200}, true},
      {"border icons in, a pixel short of a grip", {47 + 56 - 300, 10, 300, 200}, false},
      {"only the border icons in on the left", {56 - 300, 10, 300, 200}, false},
      {"icon and a grip in on the right", {390 - 25 - 48, 10, 300, 200}, true},
      {"icon in, a pixel short of a grip", {390 - 25 - 47, 10, 300, 200}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleBarReachable(c.window, kFrame, kPhone, kEnds), c.reachable) << c.name;
  }
  const struct {
    const char* name;
    TRect dragged, kept;
  } drags[] = {
      {"far left: a grip of caption and the border icons stay", {-1000, 30, 300, 200}, {48 + 56 - 300, 30, 300, 200}},
      {"far right: the icon and a grip of caption stay", {1000, 30, 300, 200}, {390 - 25 - 48, 30, 300, 200}},
      {"inside: as dragged", {20, 30, 300, 200}, {20, 30, 300, 200}},
  };
  for (const auto& c : drags) {
    const TRect kept = KeepTitleBarReachable(c.dragged, kFrame, kPhone, kEnds);
    EXPECT_EQ(kept, c.kept) << c.name << ": got " << Describe(kept);
    EXPECT_TRUE(TitleBarReachable(kept, kFrame, kPhone, kEnds)) << c.name;
  }
}

TEST(Placement, NoWindowIsShownSmallerThanItsTitleBarsEndsAndAGrip) {
  const WindowSize least = MinimumWindowSize(kFrame, kEnds);
  EXPECT_EQ(least.width, 25 + 56 + kTitleBarGrip);
  EXPECT_EQ(least.height, 23 + 4);
  // The least size, 129 x 27 here, limits shrinking and never enlarges: the 60 x 20 window is
  // below it and stays as it is. Each direction is settled alone, so a page that is only too low
  // leaves the width at 558.
  const struct {
    const char* name;
    TRect window, area, shown;
  } cases[] = {
      // Still too wide at its least size: its left edge on the area's, as a fixed window's.
      {"a 40 x 40 page", kMainForm, {0, 0, 40, 40}, {0, 0, least.width, 40}},
      {"a 40 x 12 page", kMainForm, {0, 0, 40, 12}, {0, 0, least.width, least.height}},
      {"a page only too low", kMainForm, {0, 0, 1280, 20}, {192, 0, 558, least.height}},
      {"a window smaller than that keeps its size", {10, 10, 60, 20}, {0, 0, 40, 15}, {0, 0, 60, 20}},
  };
  for (const auto& c : cases) {
    const TRect shown = PlaceOnWorkArea(c.window, true, kFrame, c.area, kEnds);
    EXPECT_EQ(shown, c.shown) << c.name << ": got " << Describe(shown);
  }
}

TEST(Placement, AWindowWhollyOnTheOldAreaThatNoLongerFitsIsPlacedAnew) {
  // The same phone turned: 390 less the 44 px task bar leaves 346 of height.
  constexpr TRect kLandscape{0, 0, 844, 346};
  constexpr TRect kPortrait{0, 0, 390, 800};
  // A window wholly in view before must be so afterwards, even if its bar could still be reached:
  // at left 300 the caption shows from 325 to 390, 65 px, yet it moves to 390 - 306 = 84. One
  // already partly out before is judged by its bar alone.
  const struct {
    const char* name;
    TRect window, before, area, shown;
    bool resizable;
  } cases[] = {
      // Lorvane_1 placed on a turned phone: wholly in view before, its right part off after.
      {"wholly in before, not after: placed", {192, 0, 558, 346}, kLandscape, kPortrait, {0, 0, 390, 346}, true},
      {"fixed and wholly in before: placed", {300, 0, 306, 224}, kLandscape, kPortrait, {84, 0, 306, 224}, false},
      {"still fits: stays", {10, 0, 306, 224}, kLandscape, kPortrait, {10, 0, 306, 224}, false},
      {"partly out by the user, bar in reach: stays", {700, 0, 306, 224}, kLandscape, {0, 0, 800, 800},
       {700, 0, 306, 224}, false},
      {"partly out by the user, bar out of reach: placed", {700, 0, 306, 224}, kLandscape, kPortrait,
       {84, 0, 306, 224}, false},
  };
  for (const auto& c : cases) {
    const TRect shown = AfterWorkAreaChange(c.window, c.resizable, kFrame, c.before, c.area, kEnds);
    EXPECT_EQ(shown, c.shown) << c.name << ": got " << Describe(shown);
  }
}
