// The runaway-button program on a real X desktop: its window at either screen density, the
// button running from the pointer in the same moves on every run, clamped to the window's outer
// size, and the ways to catch it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/random.h"
#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

const Color kFace = FaceColor();

// The part of a control that the client area shows.
Rect Visible(const Rect& b, int clientWidth, int clientHeight) {
  const int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
  const int x1 = std::min(b.x + b.w, clientWidth), y1 = std::min(b.y + b.h, clientHeight);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

const Rect kButtonAt96{198, 115, 60, 20};

class Lorvane : public ::testing::Test {
 protected:
  void Start(SessionOptions options = {}) {
    forms::RandSeed = 0;  // the program never seeds its generator: its draws and ours start alike
    session_ = std::make_unique<Session>(options);
    program_ = std::make_unique<Program>(LORVANE, session_->DisplayName());
    const auto w = session_->WaitForWindow("MainForm");
    ASSERT_TRUE(w) << "no window titled MainForm appeared";
    window_ = *w;
  }

  Rect Client() { return session_->ClientRect(window_); }

  std::optional<Rect> Button() {
    const Rect c = Client();
    return session_->CaptureClient(window_).InkBounds({0, 0, c.w, c.h}, kFace);
  }

  bool ButtonShowsAt(const Rect& expected) {
    return WaitUntil([&] { return Button() == expected; });
  }

  struct Chase {
    Rect button;
    int x = -1, y = -1;  // where the pointer was left, in client coordinates
    bool underPointer = false;
    int steps = 0;
    bool clampedBeyondClient = false;  // a jump was pulled back to the outer size, not the client's
  };

  // Points at the button again and again, each time at the middle of what is seen of it, and
  // checks every jump against the generator. Stops after maxSteps, when too little of the
  // button is left on screen to point at, or (if asked) when a jump leaves the button under
  // the pointer.
  Chase ChaseButton(Rect start, int maxSteps, bool stopWhenCaught) {
    const Rect c = Client();
    const auto [outerWidth, outerHeight] = OuterSize();
    Chase chase{start, pointerX_, pointerY_};
    for (; chase.steps < maxSteps; ++chase.steps) {
      const Rect seen = Visible(chase.button, c.w, c.h);
      if (seen.w < 4 || seen.h < 4) break;
      int x = seen.x + seen.w / 2;
      const int y = seen.y + seen.h / 2;
      if (x == chase.x && y == chase.y) ++x;  // the pointer has to move to be noticed
      chase.x = x;
      chase.y = y;
      PointAt(x, y);
      const Rect next = RunawayJump(chase.button, outerWidth, outerHeight);
      if (next.x + next.w > c.w || next.y + next.h > c.h) chase.clampedBeyondClient = true;
      const Rect expected = Visible(next, c.w, c.h);
      if (!ButtonShowsAt(expected)) {
        ADD_FAILURE() << "jump " << chase.steps + 1 << ": the button shows at "
                      << (Button() ? ToString(*Button()) : "nowhere") << ", expected " << ToString(expected);
        return chase;
      }
      chase.button = next;
      if (stopWhenCaught && next.Contains(x, y)) {
        chase.underPointer = true;
        ++chase.steps;
        break;
      }
    }
    return chase;
  }

  void PointAt(int x, int y) {
    const Rect c = Client();
    session_->MovePointer(c.x + x, c.y + y);
    pointerX_ = x;
    pointerY_ = y;
  }

  // The window's outer size, frame included, as the program clamps to it.
  std::pair<int, int> OuterSize() {
    const Rect c = Client();
    const auto f = session_->FrameExtents(window_);
    return {c.w + (f ? f->left + f->right : 0), c.h + (f ? f->top + f->bottom : 0)};
  }

  std::unique_ptr<Session> session_;
  std::unique_ptr<Program> program_;
  ::Window window_ = 0;
  int pointerX_ = -1, pointerY_ = -1;  // in client coordinates, once in the window
};

TEST_F(Lorvane, RunsFromThePointerTheSameWayEveryRunAndIsCaughtAgainstTheEdge) {
  Start();
  ASSERT_TRUE(ButtonShowsAt(kButtonAt96));
  // Unseeded, the moves repeat on every run. In this run the button reaches the edges, where a
  // jump can leave it under the pointer. Each time, the pointer leaves the window and comes
  // back to the same place: one movement, though X reports the entry and the motion apart, so
  // one draw (a second one would put every later jump out of step).
  const Rect c = Client();
  const auto [outerWidth, outerHeight] = OuterSize();
  Rect at = kButtonAt96;
  int jumps = 0;
  for (int round = 0; round < 3; ++round) {
    const Chase chase = ChaseButton(at, 80, true);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(chase.underPointer) << "round " << round << ": the button never stayed under the pointer";
    jumps += chase.steps;
    session_->MovePointer(0, 0);
    PointAt(chase.x, chase.y);
    at = RunawayJump(chase.button, outerWidth, outerHeight);
    ++jumps;
    ASSERT_TRUE(ButtonShowsAt(Visible(at, c.w, c.h)))
        << "round " << round << ": expected one jump to " << ToString(at) << ", the button shows at "
        << (Button() ? ToString(*Button()) : "nowhere");
    if (round == 2 && !at.Contains(chase.x, chase.y)) {
      // Caught once more before the click.
      const Chase last = ChaseButton(at, 80, true);
      ASSERT_FALSE(HasFailure());
      ASSERT_TRUE(last.underPointer);
      jumps += last.steps;
    }
  }
  EXPECT_GT(jumps, 30);
  session_->Click();
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(Lorvane, ResizedWindowKeepsTheButtonInPlaceAndClampsItToTheNewOuterSize) {
  Start();
  ASSERT_TRUE(ButtonShowsAt(kButtonAt96));
  // The user drags the frame smaller; the button lies near the new right edge.
  session_->RequestClientSize(window_, 270, 140);
  ASSERT_TRUE(WaitUntil([&] {
    const Rect c = Client();
    return c.w == 270 && c.h == 140;
  })) << ToString(Client());
  EXPECT_TRUE(ButtonShowsAt(kButtonAt96)) << "the window does not move or stretch its controls";
  const Chase chase = ChaseButton(kButtonAt96, 12, false);
  EXPECT_TRUE(chase.clampedBeyondClient) << "a jump ran into the frame, and the frame counts";
  EXPECT_TRUE(program_->Running());
}

TEST_F(Lorvane, OnAScreenTooSmallTheWindowIsSizedToItAndTheButtonClampsToTheNewSize) {
  Start({.screenWidth = 320, .screenHeight = 240});
  // Too large for the screen and resizable: sized to the screen, frame included, as if the user
  // had dragged its frame; the program hears of the new size.
  ASSERT_TRUE(WaitUntil([&] { return session_->OuterRect(window_) == Rect{0, 0, 320, 240}; }))
      << ToString(session_->OuterRect(window_));
  const Rect c = Client();
  ASSERT_TRUE(ButtonShowsAt(Visible(kButtonAt96, c.w, c.h)));
  const Chase chase = ChaseButton(kButtonAt96, 12, false);
  ASSERT_FALSE(HasFailure()) << "the button clamps to the outer size the window had before";
  EXPECT_TRUE(chase.clampedBeyondClient) << "a jump ran into the frame, and the frame counts";
  EXPECT_TRUE(program_->Running());
}

struct Density {
  int dpi;
  int clientWidth, clientHeight;
  Rect button;
};

void PrintTo(const Density& d, std::ostream* os) { *os << d.dpi << " dpi"; }

class LorvaneDensity : public Lorvane, public ::testing::WithParamInterface<Density> {};

TEST_P(LorvaneDensity, WindowIsScaledFromTheLayoutsDensityAndSizeable) {
  const Density& d = GetParam();
  Start({.dpi = d.dpi});
  std::optional<Frame> f;
  ASSERT_TRUE(WaitUntil([&] { return (f = session_->FrameExtents(window_)).has_value(); }));
  // The position is the frame's and is not scaled; sizes are.
  const Rect expected{192 + f->left, 132 + f->top, d.clientWidth, d.clientHeight};
  EXPECT_TRUE(WaitUntil([&] { return Client() == expected; }))
      << ToString(Client()) << " instead of " << ToString(expected);
  EXPECT_EQ(session_->CreatedAt(window_), std::make_pair(expected.x, expected.y)) << "placed before it shows";
  EXPECT_TRUE(ButtonShowsAt(d.button)) << (Button() ? ToString(*Button()) : "no button");

  const XSizeHints size = session_->NormalHints(window_);
  EXPECT_LE(size.min_width, 1);
  EXPECT_LE(size.min_height, 1);
  if (size.flags & PMaxSize) {
    EXPECT_GT(size.max_width, d.clientWidth);
  }
  const auto motif = session_->MotifHints(window_);
  ASSERT_TRUE(motif);
  EXPECT_EQ((*motif)[1] & (2 | 8 | 16 | 32), 2 | 8 | 16 | 32) << "resize, minimise, maximise, close";
  const std::vector<std::string> actions = session_->AllowedActions(window_);
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                             "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}) {
    EXPECT_THAT(actions, ::testing::Contains(action));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LorvaneDensity,
                         ::testing::Values(Density{72, 550, 352, kButtonAt96}, Density{96, 550, 352, kButtonAt96},
                                           Density{120, 688, 440, {248, 144, 75, 25}}),
                         [](const auto& p) { return "Dpi" + std::to_string(p.param.dpi); });

class LorvaneKeys : public Lorvane, public ::testing::WithParamInterface<const char*> {};

TEST_P(LorvaneKeys, CatchTheFocusedButtonFromTheKeyboard) {
  Start();
  ASSERT_TRUE(ButtonShowsAt(kButtonAt96));
  ASSERT_TRUE(session_->Focus(window_));
  session_->Type(GetParam());
  EXPECT_EQ(program_->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, LorvaneKeys, ::testing::Values("space", "Return", "KP_Enter"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace e2e
