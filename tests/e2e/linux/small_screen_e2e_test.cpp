// Both programs on small X screens: each window opens where the layer's placement rule puts it on
// the work area, wholly in view where it fits the screen or may be sized to it (else with its
// title bar in view), and a window whose title bar a shrinking screen takes away is placed again
// while the others stay where they were.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "core/placement.h"
#include "x_session.h"

namespace e2e {
namespace {

// A program's main window as its layout has it at 96 dpi: the frame's corner and the client size.
struct MainWindow {
  const char* program;
  const char* title;
  Rect layout;
  bool resizable;
};

const MainWindow kForm1{TUMBRIK, "Form1", {155, 107, 300, 200}, false};
const MainWindow kMainForm{LORVANE, "MainForm", {192, 132, 550, 352}, true};

forms::TRect ToRule(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
Rect FromRule(const forms::TRect& r) { return {r.Left, r.Top, r.Width, r.Height}; }
forms::FrameExtents ToRule(const Frame& f) { return {f.left, f.right, f.top, f.bottom}; }

bool Inside(const Rect& r, const Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

// A program started on the session, its main window mapped and framed (when a window manager
// runs: with none, windows have no frame).
struct Opened {
  std::unique_ptr<Program> program;
  ::Window window = 0;
  Frame frame;
};

Opened Open(Session& session, const MainWindow& main, bool framed = true) {
  Opened opened;
  opened.program = std::make_unique<Program>(main.program, session.DisplayName());
  const auto w = session.WaitForWindow(main.title);
  if (!w) {
    ADD_FAILURE() << "no window titled " << main.title << " appeared";
    return opened;
  }
  opened.window = *w;
  if (!framed) return opened;
  std::optional<Frame> f;
  if (!WaitUntil([&] { return (f = session.FrameExtents(*w)).has_value(); })) {
    ADD_FAILURE() << main.title << " got no frame";
    return opened;
  }
  opened.frame = *f;
  return opened;
}

struct Screen {
  int width, height;
  bool windowManager = true;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class SmallScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(SmallScreen, BothProgramsOpenWhollyInViewWhereTheRulePutsThem) {
  const Screen screen = GetParam();
  Session session(
      {.windowManager = screen.windowManager, .screenWidth = screen.width, .screenHeight = screen.height});
  const Rect area = session.ScreenRect();  // openbox keeps no part of the screen for itself
  ASSERT_EQ(area, (Rect{0, 0, screen.width, screen.height}));
  for (const MainWindow& main : {kForm1, kMainForm}) {
    SCOPED_TRACE(main.title);
    const Opened opened = Open(session, main, screen.windowManager);
    ASSERT_TRUE(opened.window);
    const Frame& f = opened.frame;
    const Rect asked{main.layout.x, main.layout.y, main.layout.w + f.left + f.right,
                     main.layout.h + f.top + f.bottom};
    const Rect expected =
        FromRule(forms::PlaceOnWorkArea(ToRule(asked), main.resizable, ToRule(f), ToRule(area)));
    EXPECT_TRUE(WaitUntil([&] { return session.OuterRect(opened.window) == expected; }))
        << "framed window at " << ToString(session.OuterRect(opened.window)) << ", expected "
        << ToString(expected);
    const Rect shown = session.OuterRect(opened.window);
    if (main.resizable || (asked.w <= area.w && asked.h <= area.h)) {
      EXPECT_TRUE(Inside(shown, area)) << ToString(shown) << " runs off the screen";
    } else {
      EXPECT_TRUE(forms::TitleBarReachable(ToRule(shown), ToRule(f), ToRule(area)))
          << ToString(shown) << ": its title bar cannot be taken";
    }
    EXPECT_TRUE(opened.program->Running());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen,
                         ::testing::Values(Screen{640, 480}, Screen{320, 240}, Screen{320, 240, false},
                                           Screen{160, 120}),
                         [](const auto& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height) +
                                  (p.param.windowManager ? "" : "WithoutAWindowManager");
                         });

// Under icewm, whose task bar takes the foot of a 320 x 240 screen, Form1 (framed, 304 x 223) is
// taller than the work area: its title bar stays wholly in view.
TEST(SmallScreenUnderIcewm, TumbrikKeepsItsTitleBarInView) {
  Session session({.windowManagerName = "icewm", .screenWidth = 320, .screenHeight = 240});
  const Opened opened = Open(session, kForm1);
  ASSERT_TRUE(opened.window);
  const Rect area = session.WorkArea();
  ASSERT_LT(area.h, 223) << "icewm keeps no task bar: " << ToString(area);
  const auto titleBarInView = [&] {
    const Rect outer = session.OuterRect(opened.window);
    return outer.w == 304 && forms::TitleBarReachable(ToRule(outer), ToRule(opened.frame), ToRule(area)) &&
           outer.y >= area.y;
  };
  EXPECT_TRUE(WaitUntil(titleBarInView)) << "framed at " << ToString(session.OuterRect(opened.window));
  std::this_thread::sleep_for(500ms);  // icewm has had its say on the frame
  EXPECT_TRUE(titleBarInView()) << "moved to " << ToString(session.OuterRect(opened.window));
  EXPECT_TRUE(opened.program->Running());
}

// The screen shrinks in two steps under both windows: first Lorvane_1's title bar leaves it
// (Form1's stays reachable and Form1 stays put), then Form1's.
TEST(ShrinkingScreen, BringsBackEachWindowWhoseTitleBarLeftItAndLeavesTheOthers) {
  Session session;
  struct Shown {
    const MainWindow& main;
    Opened opened;
  };
  Shown shown[] = {{kForm1, Open(session, kForm1)}, {kMainForm, Open(session, kMainForm)}};
  for (const Shown& s : shown) {
    ASSERT_TRUE(s.opened.window);
    // Where it fits, the window is at its layout's place.
    const Frame& f = s.opened.frame;
    const Rect laidOut{s.main.layout.x, s.main.layout.y, s.main.layout.w + f.left + f.right,
                       s.main.layout.h + f.top + f.bottom};
    ASSERT_TRUE(WaitUntil([&] { return session.OuterRect(s.opened.window) == laidOut; }))
        << s.main.title << " at " << ToString(session.OuterRect(s.opened.window));
  }
  const struct {
    Screen screen;
    const char* placedAgain;  // the window whose title bar leaves the screen
  } steps[] = {{{220, 300}, "MainForm"}, {{160, 120}, "Form1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "screen shrunk to " << step.screen.width << "x" << step.screen.height);
    Rect before[2];
    for (int i = 0; i < 2; ++i) before[i] = session.OuterRect(shown[i].opened.window);
    session.ShrinkScreen(step.screen.width, step.screen.height);
    const Rect area = session.ScreenRect();
    // The window placed again first: once it has moved, the other has heard of the change too.
    int order[2] = {0, 1};
    if (std::string(shown[0].main.title) != step.placedAgain) std::swap(order[0], order[1]);
    for (int i : order) {
      const Shown& s = shown[i];
      const forms::FrameExtents f = ToRule(s.opened.frame);
      const bool reachable = forms::TitleBarReachable(ToRule(before[i]), f, ToRule(area));
      EXPECT_EQ(!reachable, std::string(s.main.title) == step.placedAgain) << s.main.title << " (the table)";
      const Rect expected =
          FromRule(forms::AfterWorkAreaChange(ToRule(before[i]), s.main.resizable, f, ToRule(area)));
      EXPECT_TRUE(WaitUntil([&] { return session.OuterRect(s.opened.window) == expected; }))
          << s.main.title << " at " << ToString(session.OuterRect(s.opened.window)) << ", expected "
          << ToString(expected) << " (was at " << ToString(before[i]) << ")";
      EXPECT_TRUE(forms::TitleBarReachable(ToRule(session.OuterRect(s.opened.window)), f, ToRule(area)))
          << s.main.title << ": its title bar cannot be taken";
      EXPECT_TRUE(s.opened.program->Running());
    }
  }
}

}  // namespace
}  // namespace e2e
