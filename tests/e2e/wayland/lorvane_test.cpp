// The runaway-button program as a native Wayland client on a headless sway: its window at the
// desktop's density whatever the output's scale, the button's walk from its first place as the
// program's own rule and generator give it, the catch against an edge, and the keys that catch it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Lorvane.h"
#include "core/caption.h"
#include "core/random.h"
#include "desktop.h"
#include "protocol_log.h"

namespace e2e {
namespace {

const Color kFace = FaceColor();
// The layout's 120-PPI window at the desktop's 96 (a logical pixel is 1/96 inch).
constexpr int kClientWidth = 550, kClientHeight = 352;
constexpr Rect kButtonAt96{198, 115, 60, 20};

class LorvaneDesktop : public WaylandDesktop {
 protected:
  void StartLorvane(int s) {
    forms::RandSeed = 0;  // the program never seeds its generator: its draws and ours start alike
    Start(LORVANE, "MainForm", {.width = 1024 * s, .height = 768 * s, .scale = s});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(ButtonShowsAt(kButtonAt96)) << (Button() ? ToString(*Button()) : "no button");
    // The pointer enters the window away from the button; every later move stays inside it, so
    // that each is one movement of the pointer over the window.
    Point(5, 5);
  }

  std::optional<Rect> Button() {
    const Picture p = user_->Look();
    return p.InkBounds(p.Area(), kFace);
  }
  bool ButtonShowsAt(const Rect& expected) {
    return WaitUntil([&] { return Button() == expected; });
  }
  // Where the pointer goes to move over the button.
  std::pair<int, int> Target(const Rect& button) const {
    const int x = button.x + button.w / 2, y = button.y + button.h / 2;
    return {x == x_ && y == y_ ? x + 1 : x, y};
  }
  void Point(int x, int y) {
    user_->PointAt(x, y);
    x_ = x;
    y_ = y;
  }

  // Points at the middle of the button (one pixel aside when the pointer is there already: it
  // has to move to be noticed) and checks the jump against the program's own rule. The outer
  // size the rule clamps to is not known here (sway draws the frame); the walks below never
  // reach the right or bottom edge, which the test checks by asking the rule for either size.
  Rect Jump(const Rect& from) {
    const auto [x, y] = Target(from);
    const std::uint32_t seed = forms::RandSeed;
    const Rect next = RunawayJump(from, kClientWidth, kClientHeight);
    forms::RandSeed = seed;
    EXPECT_EQ(next, RunawayJump(from, kClientWidth + 1000, kClientHeight + 1000))
        << "a jump from " << ToString(from) << " depends on the frame's size";
    Point(x, y);
    EXPECT_TRUE(ButtonShowsAt(next)) << "from " << ToString(from) << " the button shows at "
                                     << (Button() ? ToString(*Button()) : "nowhere") << ", expected "
                                     << ToString(next);
    return next;
  }

  int x_ = -1, y_ = -1;
};

class Lorvane : public LorvaneDesktop, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { StartLorvane(GetParam()); }
};

TEST_P(Lorvane, OpensAtTheDesktopsDensityNamedAfterTheProgram) {
  const WaylandWindow w = user_->Window();
  EXPECT_EQ(w.content.w, kClientWidth);
  EXPECT_EQ(w.content.h, kClientHeight);
  EXPECT_EQ(w.appId, "Lorvane_1");
  // Drawn at the output's own pixels: the button's bevel on whole logical pixels.
  const int s = GetParam();
  const Picture closely = user_->LookClosely();
  EXPECT_EQ(closely.InkBounds(closely.Area(), kFace),
            (Rect{kButtonAt96.x * s, kButtonAt96.y * s, kButtonAt96.w * s, kButtonAt96.h * s}));
  // The picture for the README, with sway's title bar, at the output's own pixels.
  std::filesystem::create_directories(SCREENSHOT_DIR);
  session_->Capture(w.outer).SavePng(std::string(SCREENSHOT_DIR) + "/wayland_lorvane_1_scale" + std::to_string(s) +
                                     ".png");
}

// The focused button's caption keeps clear of its focus rectangle at every scale, in its middle:
// it is measured as it is drawn, hinted on the output's pixels (at 2x it was once measured at 1x
// and doubled, which put it a pixel off the dots on the right and four on the left).
TEST_P(Lorvane, CaptionKeepsClearOfTheFocusRectangle) {
  const int s = GetParam();
  const Picture p = user_->LookClosely();
  // The dots' lines, one logical pixel wide, kDesktopFocusInset in from the button's edges.
  const int inset = static_cast<int>(forms::kDesktopFocusInset) * s;
  const int left = kButtonAt96.x * s + inset, right = (kButtonAt96.x + kButtonAt96.w) * s - inset - 1;
  const int top = kButtonAt96.y * s + inset, bottom = (kButtonAt96.y + kButtonAt96.h) * s - inset - 1;
  ASSERT_EQ(p.At(left, top), (Color{0, 0, 0})) << "the button shows no focus rectangle";
  int inkLeft = right, inkRight = left;
  for (int y = top + s; y <= bottom - s; ++y) {
    for (int x = left + s; x <= right - s; ++x) {
      const Color c = p.At(x, y);
      if (std::max({c.r, c.g, c.b}) >= 128) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
  }
  ASSERT_LT(inkLeft, inkRight) << "no caption";
  // A logical pixel clear of the dots on either side, and the caption centred to within one.
  const int gapLeft = inkLeft - (left + s), gapRight = (right - s) - inkRight;
  EXPECT_GE(gapLeft, s) << "the caption touches the focus rectangle on the left";
  EXPECT_GE(gapRight, s) << "the caption touches the focus rectangle on the right";
  EXPECT_LE(std::abs(gapLeft - gapRight), s) << "the caption is off the button's middle";
}

// Unseeded, the first six draws are right, right, up, right, left, down: the walk from the
// first place, one whole step of the button's own size each.
TEST_P(Lorvane, WalksRightRightUpRightLeftDownFromItsFirstPlace) {
  Rect at = kButtonAt96;
  const Rect expected[] = {{258, 115, 60, 20}, {318, 115, 60, 20}, {318, 95, 60, 20},
                           {378, 95, 60, 20},  {318, 95, 60, 20},  {318, 115, 60, 20}};
  for (const Rect& step : expected) {
    at = Jump(at);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(at, step);
  }
  EXPECT_TRUE(program_->Running());
}

// Chased on, the button reaches the left edge, where a jump left leaves it in place under the
// pointer: a click there catches it. (Each look moves the pointer off the window, since sway
// draws it into the pictures; so the click follows the move that the rule says leaves the
// button under the pointer, with no look between.)
TEST_P(Lorvane, IsCaughtAgainstTheLeftEdge) {
  Rect at = kButtonAt96;
  for (int jump = 1; jump <= 60; ++jump) {
    const std::uint32_t seed = forms::RandSeed;
    const Rect next = RunawayJump(at, kClientWidth, kClientHeight);
    const auto [x, y] = Target(at);
    if (!next.Contains(x, y)) {
      forms::RandSeed = seed;
      at = Jump(at);
      ASSERT_FALSE(HasFailure()) << "jump " << jump;
      continue;
    }
    EXPECT_EQ(next.x, 0) << "caught against the left edge";
    EXPECT_GT(jump, 6);
    Point(x, y);
    user_->Click();
    EXPECT_EQ(program_->WaitExit(), 0) << "the click on the button that stayed under the pointer";
    return;
  }
  FAIL() << "the button never stayed under the pointer";
}

class LorvaneKeys : public LorvaneDesktop, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { StartLorvane(1); }
};

TEST_P(LorvaneKeys, CatchTheFocusedButtonFromTheKeyboard) {
  ASSERT_TRUE(user_->Focus());
  user_->Type(GetParam());
  EXPECT_EQ(program_->WaitExit(), 0);
  EXPECT_EQ(ReadFile(Output()), "") << "the program says nothing";
}

// Each configure the compositor sends is acked and then committed at once, though it changes
// nothing drawn: sway applies a state it sent only with the client's commit, and shows a window
// it has just mapped only after the commit that follows its second configure, or 200 ms later.
// Only then does it tell the window's surface which output it is on (wl_surface.enter): that
// message must find every ack committed. Lorvane_1 has no timer to commit for it, and the
// desktop has no pointer or keyboard here (their arrival would have it draw its focus), so that
// nothing but that message comes between an ack and a commit that is late.
TEST_F(WaylandDesktop, LorvaneCommitsEachConfigureAtOnce) {
  StartDesktop();
  if (IsSkipped()) return;
  program_ = std::make_unique<Program>(session_->LaunchOf(LORVANE, {}, {"WAYLAND_DEBUG=1"}, Output()));
  // The acks no commit of the window followed before sway spoke to its surface, or at all.
  const auto lateAcks = [&] {
    const ProtocolLog log(ReadFile(Output()));
    const auto get = log.Last("get_xdg_surface", true);
    if (!get || get->args.size() != 2) return std::string("not yet: no window");
    const std::string xdgSurface = get->args[0].substr(get->args[0].rfind(' ') + 1), surface = get->args[1];
    std::string acked, late;
    int acks = 0, enters = 0;
    for (const ProtocolMessage& m : log.Messages()) {
      if (m.sent && m.name == "ack_configure" && m.object == xdgSurface) {
        acked = m.args.at(0);
        ++acks;
      } else if (m.sent && m.name == "commit" && m.object == surface) {
        acked.clear();
      } else if (!m.sent) {
        enters += m.object == surface && m.name == "enter";
        if (!acked.empty()) late += " " + acked + " (then " + m.object + "." + m.name + ")";
      }
    }
    if (acks < 2 || enters == 0) return "not yet: " + std::to_string(acks) + " configures acked, " + std::to_string(enters) + " enters";
    return acked.empty() ? late : late + " " + acked + " (never)";
  };
  WaitUntil([&] { return lateAcks().rfind("not yet", 0) != 0; });
  EXPECT_EQ(lateAcks(), "") << "configures acked and not committed at once";
}

INSTANTIATE_TEST_SUITE_P(Scales, Lorvane, ::testing::Values(1, 2),
                         [](const auto& p) { return "Scale" + std::to_string(p.param); });
INSTANTIATE_TEST_SUITE_P(Keys, LorvaneKeys, ::testing::Values("space", "Return", "KP_Enter"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace e2e
