// On a desktop that draws no title bars (weston offers no server-side decorations), the program
// draws its own classic one: a band of one colour above the client area, across the window,
// with the caption in it and the border icons (minimise, maximise, close) at its right end.
#include <gtest/gtest.h>

#include <thread>

#include "desktop.h"
#include "protocol_log.h"

namespace e2e {
namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The exit button's top-left corner on the screen: the top edge of its black default frame, a
// run of exactly its width of black pixels.
std::optional<std::pair<int, int>> FindExitButton(const Picture& p) {
  const Color black{0, 0, 0};
  for (int y = 0; y < kHeight; ++y) {
    int run = 0;
    for (int x = 0; x <= kWidth; ++x) {
      if (x < kWidth && p.At(x, y) == black) {
        ++run;
        continue;
      }
      if (run == kTumbrikExitButton.w && p.At(x - run, y + 1) == black) return std::pair{x - run, y};
      run = 0;
    }
  }
  return std::nullopt;
}

TEST(OwnTitleBar, DrawnAboveTheClientAreaWhereTheDesktopDrawsNone) {
  std::unique_ptr<WaylandSession> session;
  try {
    session = std::make_unique<WaylandSession>(WaylandOptions{.width = kWidth, .height = kHeight, .weston = true});
  } catch (const WaylandUnavailable& e) {
    GTEST_SKIP() << "no Wayland desktop to test on: " << e.what();
  }
  TempDir dir;
  Program program(session->LaunchOf(TUMBRIK, {}, {}, dir.Path() / "output"));
  const Rect screen{0, 0, kWidth, kHeight};
  std::optional<std::pair<int, int>> exit;
  Picture shot({}, {});
  ASSERT_TRUE(WaitUntil([&] {
    shot = session->Capture(screen);
    return (exit = FindExitButton(shot)).has_value() || !program.Running();
  }) && exit) << "no window with its exit button; the program said: " << ReadFile(dir.Path() / "output");
  std::this_thread::sleep_for(300ms);  // drawn whole
  shot = session->Capture(screen);
  ASSERT_EQ(FindExitButton(shot), exit);
  const Rect client{exit->first - kTumbrikExitButton.x, exit->second - kTumbrikExitButton.y, 300, 200};
  std::filesystem::create_directories(SCREENSHOT_DIR);
  shot.SavePng(std::string(SCREENSHOT_DIR) + "/wayland_own_title_bar.png");
  ASSERT_GE(client.y, 15) << "no room above the client area for a title bar";
  const Color desktop = shot.At(0, 0);
  // The button face as weston's picture gives it (its screenshots round the colours a little
  // differently from sway's): the client area's bottom-right corner, which nothing covers.
  const Color kFace = shot.At(client.x + 295, client.y + 195);
  ASSERT_FALSE(kFace == desktop) << "no window at " << ToString(client);

  // Upward from the client area: the frame (button face), then the title bar's lowest row,
  // one colour across the client area's width but for the border icons at its right.
  int y = client.y - 1;
  while (y > 0 && y >= client.y - 6 && shot.At(client.x + client.w / 4, y) == kFace) --y;
  const Color caption = shot.At(client.x + client.w / 4, y);
  ASSERT_FALSE(caption == kFace || caption == desktop) << "no title bar above the frame";
  int bottom = y, top = y;
  while (top > 0 && shot.At(client.x + 2, top - 1) == caption) --top;
  const int height = bottom - top + 1;
  EXPECT_GE(height, 14) << "a title bar tall enough for its caption";
  EXPECT_LE(height, 40);
  const Rect bar{client.x, top, client.w, height};

  // The caption, "Form1", at its left: ink of another colour in the band's first third.
  int ink = 0;
  for (int yy = bar.y; yy < bar.y + bar.h; ++yy) {
    for (int xx = bar.x; xx < bar.x + bar.w / 3; ++xx) ink += !(shot.At(xx, yy) == caption);
  }
  EXPECT_GT(ink, 20) << "no caption in the title bar";

  // The border icons at the right end: three boxes of the button face along the band's middle.
  int boxes = 0, run = 0;
  const int middle = bar.y + bar.h / 2;
  for (int xx = bar.x + bar.w / 2; xx <= bar.x + bar.w; ++xx) {
    if (xx < bar.x + bar.w && shot.At(xx, middle - 3) == kFace) {
      ++run;
      continue;
    }
    boxes += run >= 3;
    run = 0;
  }
  EXPECT_GE(boxes, 3) << "minimise, maximise and close boxes";
  EXPECT_TRUE(program.Running());
}

// On an output smaller than Lorvane_1's window, where the compositor gives no bounds (weston 10
// has xdg-shell 3), the window is sized to the output with its own frame inside it: the window
// geometry the program sets is the output's size (it once sized the client area to the output
// and drew its title bar and border beyond).
TEST(OwnTitleBar, SizedToASmallOutputFrameIncluded) {
  std::unique_ptr<WaylandSession> session;
  try {
    session = std::make_unique<WaylandSession>(WaylandOptions{.width = 480, .height = 320, .weston = true});
  } catch (const WaylandUnavailable& e) {
    GTEST_SKIP() << "no Wayland desktop to test on: " << e.what();
  }
  TempDir dir;
  Program program(session->LaunchOf(LORVANE, {}, {"WAYLAND_DEBUG=1"}, dir.Path() / "output"));
  std::optional<ProtocolMessage> geometry;
  EXPECT_TRUE(WaitUntil([&] {
    geometry = ProtocolLog(ReadFile(dir.Path() / "output")).Last("set_window_geometry", true);
    return geometry && geometry->Int(2) == 480 && geometry->Int(3) == 320;
  })) << (geometry ? geometry->args.at(2) + " x " + geometry->args.at(3) : "no window geometry set");
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace e2e
