// The press-me program as a native Wayland client on a headless sway: its window as sway shows
// it, the jumping button on its cells, the catch, the ways to close it, and the traffic-light
// window that never shows; at output scale 1 and 2.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "desktop.h"

namespace e2e {
namespace {

const Color kFace = FaceColor();

class Tumbrik : public WaylandDesktop, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    const int s = GetParam();
    Start(TUMBRIK, "Form1", {.width = 1024 * s, .height = 768 * s, .scale = s});
    if (IsSkipped() || HasFatalFailure()) return;
    // Painted once the exit button shows where the layout puts it.
    ASSERT_TRUE(WaitUntil([&] { return JumpingOrExit(kTumbrikExitArea) == kTumbrikExitButton; }))
        << "the exit button is not drawn where the layout puts it";
  }

  std::optional<Rect> JumpingOrExit(const Rect& area) { return user_->Look().InkBounds(area, kFace); }
  std::optional<Rect> JumpingButton() { return JumpingOrExit(kTumbrikGrid); }
};

TEST_P(Tumbrik, OpensItsWindowAtTheLayoutsSizeNamedAfterTheProgram) {
  const WaylandWindow w = user_->Window();
  // The layout's pixels are logical pixels, whatever the output's scale.
  EXPECT_EQ(w.content.w, 300);
  EXPECT_EQ(w.content.h, 200);
  EXPECT_EQ(w.appId, "Tumbrik") << "matches the desktop entry, which gives the icon";
  EXPECT_EQ(w.pid, program_->Pid());
  EXPECT_TRUE(w.focused) << "a new window takes the keyboard";
  const Picture p = user_->Look();
  EXPECT_EQ(p.Area(), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(p.At(295, 195), kFace);
  // The picture for the README, with sway's title bar, at the output's own pixels.
  std::filesystem::create_directories(SCREENSHOT_DIR);
  session_->Capture(w.outer).SavePng(std::string(SCREENSHOT_DIR) + "/wayland_tumbrik_scale" +
                                     std::to_string(GetParam()) + ".png");
}

// Drawn at the output's own pixels: at scale 2 each layout pixel is 2 x 2, so the exit button's
// bevel lies on whole logical pixels of the picture taken at full resolution, not blurred across.
TEST_P(Tumbrik, DrawsCrispAtTheOutputsScale) {
  const int s = GetParam();
  const Picture closely = user_->LookClosely();
  ASSERT_EQ(closely.Area(), (Rect{0, 0, 300 * s, 200 * s}));
  const Rect exit = kTumbrikExitButton;
  EXPECT_EQ(closely.InkBounds({0, 150 * s, 300 * s, 50 * s}, kFace),
            (Rect{exit.x * s, exit.y * s, exit.w * s, exit.h * s}));
  // The bevel's outer line is one colour along its whole top edge, at every one of its pixels.
  const Color edge = closely.At(exit.x * s + s, exit.y * s);
  int off = 0;
  for (int x = exit.x * s + s; x < (exit.x + exit.w - 1) * s; ++x) {
    for (int y = exit.y * s; y < (exit.y + 1) * s; ++y) off += !(closely.At(x, y) == edge);
  }
  EXPECT_EQ(off, 0) << "the button's top edge is blurred";
  if (s > 1) {
    // The caption is drawn at the output's density: finer than a scaled-up picture, in which
    // every s x s block is one colour.
    int mixedBlocks = 0;
    for (int y = exit.y + 4; y < exit.y + exit.h - 4; ++y) {
      for (int x = exit.x + 4; x < exit.x + exit.w - 4; ++x) {
        std::set<std::tuple<int, int, int>> colours;
        for (int dy = 0; dy < s; ++dy) {
          for (int dx = 0; dx < s; ++dx) {
            const Color c = closely.At(x * s + dx, y * s + dy);
            colours.insert({c.r, c.g, c.b});
          }
        }
        mixedBlocks += colours.size() > 1;
      }
    }
    EXPECT_GT(mixedBlocks, 10) << "the caption is a scaled-up picture";
  }
}

TEST_P(Tumbrik, JumpingButtonShowsUpOnTheGridAndKeepsMoving) {
  const TumbrikCellsSeen seen = WatchTumbrikCells([&] { return JumpingButton(); }, 3, 30s);
  EXPECT_FALSE(seen.offGrid) << "the jumping button is at " << ToString(*seen.offGrid) << ", on no cell";
  EXPECT_GE(seen.cells.size(), 3u) << "a button that jumps every half second visits several cells";
}

TEST_P(Tumbrik, TheCatchGreysTheButtonStopsTheTimerAndEnterThenEnds) {
  std::optional<Rect> before;
  ASSERT_TRUE(WaitUntil([&] { return (before = JumpingButton()).has_value(); }));
  EXPECT_GT(user_->Look().CountDarkerThan(Inset(*before, 4), 60), 20) << "an enabled caption is drawn in black";
  const std::optional<Rect> stopped = CatchJumpingButton(*user_, 20, 15s);
  if (!stopped) {
    // The catch looks for a grey caption with nothing dark inside the bevel.
    const Picture p = user_->Look();
    const std::optional<Rect> now = p.InkBounds(kTumbrikGrid, kFace);
    EXPECT_FALSE(now && ShowsFocus(p, *now) && p.CountDarkerThan(Inset(*now, 5), 60) == 0)
        << "the greyed button still shows the focus rectangle";
  }
  ASSERT_TRUE(stopped) << "the button never took a click";
  // The timer has stopped: over several of its intervals the button stays where it is.
  const auto until = std::chrono::steady_clock::now() + 1600ms;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_EQ(JumpingButton(), stopped);
    std::this_thread::sleep_for(100ms);
  }
  // The focus went with the disabled button: Enter goes to the default one, the exit.
  ASSERT_TRUE(user_->Focus());
  user_->Type("Return");
  EXPECT_EQ(program_->WaitExit(), 0);
}

// The press-me window's second window is built and never shown: sway never sees it.
TEST_P(Tumbrik, TheTrafficLightIsNeverShown) {
  const auto until = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < until) {
    for (const WaylandWindow& w : session_->Windows()) {
      ASSERT_NE(w.title, "Светофор");
      ASSERT_EQ(w.pid == program_->Pid() ? w.title : "Form1", "Form1") << "the program showed another window";
    }
    std::this_thread::sleep_for(100ms);
  }
}

// Ways to end the program; each ends it with exit code 0 and says nothing.
struct Closing {
  const char* name;
  enum { kKeys, kExitButton, kCompositorClose } how;
  const char* keys = "";
  bool compositorTakesAltF4 = true;
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class TumbrikClosing : public WaylandDesktop, public ::testing::WithParamInterface<Closing> {};

TEST_P(TumbrikClosing, EndsWithExitCodeZero) {
  const Closing& c = GetParam();
  Start(TUMBRIK, "Form1", {.bindAltF4 = c.compositorTakesAltF4});
  if (IsSkipped() || HasFatalFailure()) return;
  // The jumping button is on screen first, so that a wrong focus rule would land on it.
  ASSERT_TRUE(WaitUntil([&] { return user_->Look().InkBounds(kTumbrikGrid, kFace).has_value(); }));
  switch (c.how) {
    case Closing::kKeys:
      ASSERT_TRUE(user_->Focus());
      user_->Type(c.keys);
      break;
    case Closing::kExitButton:
      user_->PointAt(kTumbrikExitButton.x + kTumbrikExitButton.w / 2, kTumbrikExitButton.y + kTumbrikExitButton.h / 2);
      user_->Click();
      break;
    case Closing::kCompositorClose:
      session_->Message("command", "[con_id=" + std::to_string(user_->Window().id) + "] kill");
      break;
  }
  EXPECT_EQ(program_->WaitExit(), 0);
  EXPECT_EQ(ReadFile(Output()), "") << "the program says nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TumbrikClosing,
    ::testing::Values(Closing{"EnterOnTheFocusedExit", Closing::kKeys, "Return"},
                      Closing{"KeypadEnter", Closing::kKeys, "KP_Enter"},
                      Closing{"SpaceOnTheFocusedExit", Closing::kKeys, "space"},
                      // The jumping button is no tab stop: Tab either way stays on the exit.
                      Closing{"TabThenSpace", Closing::kKeys, "Tab space"},
                      Closing{"ShiftTabThenSpace", Closing::kKeys, "Shift+Tab space"},
                      Closing{"ArrowsThenSpace", Closing::kKeys, "Right Down space"},
                      // sway's close key, as desktops bind it, and the program's own where the
                      // compositor leaves the key to it.
                      Closing{"AltF4", Closing::kKeys, "Alt+F4"},
                      Closing{"AltF4LeftToTheProgram", Closing::kKeys, "Alt+F4", false},
                      Closing{"ClickOnExit", Closing::kExitButton},
                      // What a close box in sway's title bar, or its kill binding, sends.
                      Closing{"CompositorsCloseRequest", Closing::kCompositorClose}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Scales, Tumbrik, ::testing::Values(1, 2),
                         [](const auto& p) { return "Scale" + std::to_string(p.param); });

}  // namespace
}  // namespace e2e
