// The press-me program on a real X desktop: where its window goes and what the desktop is told
// about it, the jumping button, the end of the game, and every way to close the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

const Color kFace = FaceColor();
const Rect kExitButton = kTumbrikExitButton;

class Tumbrik : public ::testing::Test {
 protected:
  void Start(SessionOptions options = {}) {
    session_ = std::make_unique<Session>(options);
    program_ = std::make_unique<Program>(TUMBRIK, session_->DisplayName());
    const auto w = session_->WaitForWindow("Form1");
    ASSERT_TRUE(w) << "no window titled Form1 appeared";
    window_ = *w;
    // Painted once the exit button shows.
    ASSERT_TRUE(WaitUntil([&] { return Look().InkBounds(kTumbrikExitArea, kFace) == kExitButton; }));
  }

  Rect Client() { return session_->ClientRect(window_); }

  Picture Look() { return session_->CaptureClient(window_); }

  std::optional<Rect> JumpingButton() { return Look().InkBounds(kTumbrikGrid, kFace); }

  void PointAt(const Rect& r) { e2e::PointAt(*session_, window_, r); }

  // Clicks the jumping button until it shows it was hit; returns where it stopped.
  std::optional<Rect> HitJumpingButton() { return CatchJumpingButton(*session_, window_, 20, 15s); }

  // The button's face, inside its bevel and focus frame.
  static Rect Inside(const Rect& r) { return Inset(r, 4); }
  // The extent of a button's caption: what differs from its face, which is greyed with it.
  static std::optional<Rect> Caption(const Picture& p, const Rect& button) {
    const Rect face = Inside(button);
    return p.InkBounds(face, p.At(face.x, face.y));
  }

  std::unique_ptr<Session> session_;
  std::unique_ptr<Program> program_;
  ::Window window_ = 0;
};

TEST_F(Tumbrik, OpensTheGameWindowAsLaidOutAndTellsTheDesktopItsFrame) {
  Start();
  // The layout places the frame's top-left corner; the client area lies inside the frame.
  std::optional<Frame> f;
  ASSERT_TRUE(WaitUntil([&] { return (f = session_->FrameExtents(window_)).has_value(); }));
  EXPECT_GT(f->top, 0) << "the window manager gives the window a caption";
  const Rect expected{155 + f->left, 107 + f->top, 300, 200};
  EXPECT_TRUE(WaitUntil([&] { return Client() == expected; }))
      << ToString(Client()) << " instead of " << ToString(expected);
  // It is put there before it shows, not moved there once the frame is known.
  EXPECT_EQ(session_->CreatedAt(window_), std::make_pair(expected.x, expected.y));

  // A fixed frame with minimise and maximise boxes: no resize handle, and the layout's size as
  // the least (dragging the frame is tried below).
  const XSizeHints size = session_->NormalHints(window_);
  EXPECT_EQ(size.min_width, 300);
  EXPECT_EQ(size.min_height, 200);
  const auto motif = session_->MotifHints(window_);
  ASSERT_TRUE(motif);
  const long functions = (*motif)[1], decorations = (*motif)[2];
  EXPECT_NE(functions & 8, 0) << "minimise";
  EXPECT_NE(functions & 16, 0) << "maximise";
  EXPECT_NE(functions & 32, 0) << "close";
  EXPECT_EQ(decorations & 4, 0) << "no resize handle";
  EXPECT_EQ(decorations & (32 | 64), 32 | 64) << "minimise and maximise boxes";
  const std::vector<std::string> actions = session_->AllowedActions(window_);
  for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                             "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_THAT(actions, ::testing::Contains(action));
  }

  EXPECT_EQ(session_->WmClass(window_), "Tumbrik/Tumbrik");
  const auto icon = session_->IconSize(window_);
  ASSERT_TRUE(icon) << "the program's icon reaches the desktop";
  EXPECT_EQ(*icon, std::make_pair(32L, 32L));

  // Start saw the exit button where the layout puts it, on the window's button-face colour.
  EXPECT_EQ(Look().At(295, 195), kFace);

  // The traffic-light window is built but never shown.
  for (::Window w : session_->WindowsTitled("Светофор")) EXPECT_FALSE(session_->Viewable(w));
}

// What dragging the frame would ask for: granted (with no window manager every request is), the
// window takes its size back. (Under openbox, which gives such a size back to each answer, the
// window gives up after three: GivesUpTheFixedSize... and TumbrikUnder below.)
TEST_F(Tumbrik, FrameKeepsItsSize) {
  Start({.windowManager = false});
  ASSERT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; }));
  for (const auto& [w, h] : {std::pair{400, 300}, std::pair{250, 150}, std::pair{301, 201}}) {
    session_->RequestClientSize(window_, w, h);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; }))
        << "asked for " << w << " x " << h << ", stays at " << ToString(Client());
  }
}

TEST_F(Tumbrik, TheMaximiseBoxEnlargesItWithTheGridInTheCorner) {
  Start();
  ASSERT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; }));
  session_->Maximise(window_, true);
  // Maximised: far larger, and moved to fill the screen (1024 x 768), frame and all.
  ASSERT_TRUE(WaitUntil([&] {
    const Rect c = Client();
    return c.w > 600 && c.h > 400 && c.x >= 0 && c.y >= 0 && c.x + c.w <= 1024 && c.y + c.h <= 768;
  })) << "maximised to " << ToString(Client());
  // The controls keep their pixel places: the exit button, and the jumping button on its grid.
  EXPECT_TRUE(WaitUntil([&] { return Look().InkBounds({0, 150, 600, 200}, kFace) == kExitButton; }));
  std::set<int> cells;
  EXPECT_TRUE(WaitUntil([&] {
    const Rect c = Client();
    const std::optional<Rect> at = Look().InkBounds({0, 0, c.w, 150}, kFace);
    for (int cell = 0; at && cell < 9; ++cell) {
      if (TumbrikCell(cell) == *at) cells.insert(cell);
    }
    return cells.size() >= 3;
  })) << "the button left the grid";

  session_->Maximise(window_, false);
  EXPECT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; }))
      << "restored to " << ToString(Client());
  EXPECT_TRUE(program_->Running());
}

// Window managers differ in how they treat a fixed window that may be maximised: under each,
// maximising enlarges it, and restoring gives back 300 x 200. A size asked for by another program
// (or a drag with a modifier key) is taken back too, where the window manager lets the program
// have its size again; openbox and jwm give the other program's size back to each request, and
// are left their way after three.
struct WindowManagerCase {
  const char* name;
  bool givesTheSizeBack;
};

void PrintTo(const WindowManagerCase& c, std::ostream* os) { *os << c.name; }

class TumbrikUnder : public Tumbrik, public ::testing::WithParamInterface<WindowManagerCase> {};

TEST_P(TumbrikUnder, MaximiseEnlargesAndRestoreGivesTheLayoutSizeBack) {
  Start({.windowManagerName = GetParam().name});
  ASSERT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; })) << ToString(Client());
  // The frame's corner where the layout puts it, by the frame the window manager finally drew.
  EXPECT_TRUE(WaitUntil([&] {
    const Rect outer = session_->OuterRect(window_);
    return outer.x == 155 && outer.y == 107;
  })) << "framed at " << ToString(session_->OuterRect(window_));
  for (int round = 0; round < 2; ++round) {
    session_->Maximise(window_, true);
    EXPECT_TRUE(WaitUntil([&] {
      const Rect c = Client();
      return c.w > 600 && c.h > 400;
    })) << "maximised to " << ToString(Client());
    session_->Maximise(window_, false);
    EXPECT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; }))
        << "restored to " << ToString(Client());
  }
  // Still the game: the exit button where the layout puts it.
  EXPECT_TRUE(WaitUntil([&] { return Look().InkBounds(kTumbrikExitArea, kFace) == kExitButton; }));
  session_->RequestClientSize(window_, 500, 400);
  // The answers (0.2 s after each change) are over well within two seconds; then the size holds.
  std::this_thread::sleep_for(2s);
  const Rect settled = Client();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ToString(Client()), ToString(settled)) << "the size still changes";
  if (GetParam().givesTheSizeBack) {
    EXPECT_TRUE(settled.w == 300 && settled.h == 200) << "asked for 500 x 400, stays at " << ToString(settled);
  } else {
    EXPECT_TRUE(settled.w == 500 && settled.h == 400) << "left at " << ToString(settled);
  }
  PointAt(kExitButton);
  session_->Click();
  EXPECT_EQ(program_->WaitExit(), 0);
}

// Below 96 dpi the layout keeps its pixels: the grid of cells, in the layout's pixels, stays
// inside the window and off "Выход" (Start finds it where the layout puts it).
TEST_F(Tumbrik, BelowNinetySixDpiTheLayoutIsNotShrunk) {
  Start({.dpi = 72});
  EXPECT_TRUE(Client().w == 300 && Client().h == 200) << ToString(Client());
  std::set<int> cells;
  EXPECT_TRUE(WaitUntil([&] {
    const std::optional<Rect> at = JumpingButton();
    for (int cell = 0; at && cell < 9; ++cell) {
      if (TumbrikCell(cell) == *at) cells.insert(cell);
    }
    return cells.size() >= 3;
  })) << "the button left the grid";
  EXPECT_EQ(Look().InkBounds(kTumbrikExitArea, kFace), kExitButton);
}

// At 500 dpi on a 1024 x 768 screen the window is larger than the screen: its title bar and the
// grid's corner (the client area's top-left) show, not its right edge.
TEST(TumbrikLargerThanTheScreen, ShowsItsTitleBarAndTheGridsCorner) {
  Session session({.dpi = 500});
  Program program(TUMBRIK, session.DisplayName());
  const auto w = session.WaitForWindow("Form1");
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitUntil([&] { return session.FrameExtents(*w).has_value(); }));
  EXPECT_TRUE(WaitUntil([&] {
    const Rect outer = session.OuterRect(*w);
    return outer.x == 0 && outer.y == 0;
  })) << "framed at " << ToString(session.OuterRect(*w));
  EXPECT_GT(session.ClientRect(*w).w, 1024) << "scaled for 500 dpi";
  EXPECT_TRUE(program.Running());
}

// A program (or window manager) that keeps setting another size is answered three times in a row,
// then left its way: the window does not fight for ever.
TEST_F(Tumbrik, GivesUpTheFixedSizeToOneThatKeepsOverridingIt) {
  Start({.windowManager = false});  // the other program's size is then the window's at once
  ASSERT_TRUE(WaitUntil([&] { return Client().w == 300 && Client().h == 200; })) << ToString(Client());
  int answered = 0;
  for (int round = 0; round < 10; ++round) {
    session_->RequestClientSize(window_, 500, 400);
    std::this_thread::sleep_for(500ms);  // the window checks its size 0.2 s after a change
    if (Client().w == 300 && Client().h == 200) ++answered;
  }
  EXPECT_GE(answered, 1);
  EXPECT_LE(answered, 3) << "the fixed size taken back " << answered << " times in 10 overrides";
  EXPECT_EQ(Client().w, 500) << ToString(Client());
  EXPECT_TRUE(program_->Running());
}

// A program finds out whether a window manager frames its window from the window manager's
// announcement, so the desktop is handed over only once it is made: one that finds none shows
// its window as on a bare screen, and fluxbox (which frames the windows already there before it
// announces itself) then frames it around the client area, a frame's size off its place.
class DesktopUnder : public ::testing::TestWithParam<WindowManagerCase> {};

TEST_P(DesktopUnder, IsHandedOverWithItsWindowManagerAnnounced) {
  Session session({.windowManagerName = GetParam().name});
  EXPECT_TRUE(session.WindowManagerAnnounced());
}

const auto kWindowManagers = ::testing::Values(WindowManagerCase{"openbox", false}, WindowManagerCase{"fluxbox", true},
                                               WindowManagerCase{"icewm", true}, WindowManagerCase{"jwm", false});
const auto kWindowManagerName = [](const auto& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(WindowManagers, TumbrikUnder, kWindowManagers, kWindowManagerName);
INSTANTIATE_TEST_SUITE_P(WindowManagers, DesktopUnder, kWindowManagers, kWindowManagerName);

TEST_F(Tumbrik, APressHeldWhileTheButtonJumpsAwayIsNoCatch) {
  Start();
  std::optional<Rect> pressed;
  ASSERT_TRUE(WaitUntil([&] { return (pressed = JumpingButton()).has_value(); }));
  PointAt(*pressed);
  session_->Press();
  // Held still until the timer takes the button to another cell.
  std::optional<Rect> now;
  const bool moved = WaitUntil([&] {
    now = JumpingButton();
    return now && *now != *pressed;
  });
  session_->Release();
  ASSERT_TRUE(moved) << "the button stayed at " << ToString(*pressed);
  // Released over empty space: the game goes on, the button keeps its black caption and moves.
  std::set<std::pair<int, int>> places;
  EXPECT_TRUE(WaitUntil([&] {
    const std::optional<Rect> at = JumpingButton();
    if (at && Look().CountDarkerThan(Inside(*at), 60) > 0) places.insert({at->x, at->y});
    return places.size() >= 3;
  })) << "the button was caught by a release away from it";
}

TEST_F(Tumbrik, OnlyThePrimaryMouseButtonPressesAButton) {
  Start();
  // The middle and right buttons, the wheel and the side buttons (back, forward).
  for (const int button : {2, 3, 4, 5, 8, 9}) {
    SCOPED_TRACE("mouse button " + std::to_string(button));
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::optional<Rect> at;
      ASSERT_TRUE(WaitUntil([&] { return (at = JumpingButton()).has_value(); }));
      PointAt(*at);
      session_->Click(button);
      // A catch greys the caption at once, and the button stays there greyed. A look taken
      // while the button is being drawn at its next cell may show it without a caption for a
      // moment: it is a catch only if the button does not move on or show its caption again.
      std::optional<Rect> grey;
      const auto inPlay = [&] {
        const std::optional<Rect> now = JumpingButton();
        return now && (*now != *grey || Look().CountDarkerThan(Inside(*now), 60) > 0);
      };
      const bool caught = WaitUntil(
                              [&] {
                                grey = JumpingButton();
                                return grey && Look().CountDarkerThan(Inside(*grey), 60) == 0;
                              },
                              700ms) &&
                          !WaitUntil(inPlay, 2s);
      EXPECT_FALSE(caught) << "caught at " << ToString(*at);
    }
    PointAt(kExitButton);
    session_->Click(button);
    ASSERT_FALSE(program_->WaitExit(700ms)) << "the exit button took the click";
  }
  // Another button pressed and released while the primary one holds the exit down leaves the
  // press as it was: the primary button's release clicks.
  PointAt(kExitButton);
  session_->Press(1);
  session_->Click(3);
  EXPECT_FALSE(program_->WaitExit(700ms)) << "the right button's release clicked";
  session_->Release(1);
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(Tumbrik, JumpingButtonShowsUpOnTheGridAndKeepsMoving) {
  Start();
  const TumbrikCellsSeen seen = WatchTumbrikCells([&] { return JumpingButton(); }, 3, 30s);
  EXPECT_FALSE(seen.offGrid) << "the jumping button is at " << ToString(*seen.offGrid) << ", on no cell";
  EXPECT_GE(seen.cells.size(), 3u) << "a button that jumps every half second visits several cells";
}

TEST_F(Tumbrik, ClickingTheJumpingButtonEndsTheGame) {
  Start();
  // Its caption before the click, measured in ink across the face.
  std::optional<Rect> before;
  ASSERT_TRUE(WaitUntil([&] { return (before = JumpingButton()).has_value(); }));
  const Picture first = Look();
  const auto captionBefore = Caption(first, *before);
  ASSERT_TRUE(captionBefore);
  EXPECT_GT(first.CountDarkerThan(Inside(*before), 60), 20) << "an enabled caption is drawn in black";

  const std::optional<Rect> stopped = HitJumpingButton();
  ASSERT_TRUE(stopped) << "the button never took a click";
  const auto captionAfter = Caption(Look(), *stopped);
  ASSERT_TRUE(captionAfter);
  EXPECT_LT(captionAfter->w, captionBefore->w - 10) << "the caption changes to the shorter one";

  // The timer has stopped: over several of its intervals the button stays where it is.
  const auto until = std::chrono::steady_clock::now() + 1600ms;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_EQ(JumpingButton(), stopped);
    std::this_thread::sleep_for(100ms);
  }

  // The focus went with the disabled button, so Enter goes to the default one: the exit.
  ASSERT_TRUE(session_->Focus(window_));
  session_->Type("Return");
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(Tumbrik, EscapeAndArrowKeysNeitherCloseNorMoveTheFocus) {
  Start();
  std::optional<Rect> jumping;
  ASSERT_TRUE(WaitUntil([&] { return (jumping = JumpingButton()).has_value(); }));
  ASSERT_TRUE(session_->Focus(window_));
  ASSERT_TRUE(WaitUntil([&] { return ShowsFocus(Look(), kExitButton); })) << "the exit button starts with the focus";
  session_->Type("Escape Right Down Left Up");
  // Over three ticks the window stays, the exit button keeps the focus and the jumping button,
  // wherever it goes, never shows it.
  const auto until = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(program_->Running());
    ASSERT_TRUE(session_->Viewable(window_));
    const Picture p = Look();
    ASSERT_TRUE(ShowsFocus(p, kExitButton)) << "the exit button lost the focus";
    if (const auto at = p.InkBounds(kTumbrikGrid, kFace)) {
      ASSERT_FALSE(ShowsFocus(p, *at)) << "the jumping button took the focus at " << ToString(*at);
    }
    std::this_thread::sleep_for(100ms);
  }
  // Keys are handled in order: Space after them presses the button that has the focus, which
  // is still the exit (on the jumping button it would catch it, and the program would run on).
  session_->Type("space");
  EXPECT_EQ(program_->WaitExit(), 0);
}

// Ways to end the program; each ends it with exit code 0.
struct Closing {
  const char* name;
  const char* keys;  // typed with the window focused, or null
  enum { kKeys, kExitButton, kCloseBox } how;
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class TumbrikClosing : public Tumbrik, public ::testing::WithParamInterface<Closing> {};

TEST_P(TumbrikClosing, EndsWithExitCodeZero) {
  Start();
  // The jumping button is on screen first, so that a wrong focus rule would land on it.
  ASSERT_TRUE(WaitUntil([&] { return JumpingButton().has_value(); }));
  const Closing& c = GetParam();
  switch (c.how) {
    case Closing::kKeys:
      ASSERT_TRUE(session_->Focus(window_));
      session_->Type(c.keys);
      break;
    case Closing::kExitButton:
      PointAt(kExitButton);
      session_->Click();
      break;
    case Closing::kCloseBox: session_->CloseBox(window_); break;
  }
  EXPECT_EQ(program_->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TumbrikClosing,
    ::testing::Values(Closing{"EnterOnTheFocusedExit", "Return", Closing::kKeys},
                      Closing{"KeypadEnter", "KP_Enter", Closing::kKeys},
                      Closing{"SpaceOnTheFocusedExit", "space", Closing::kKeys},
                      // The jumping button is no tab stop: Tab either way stays on the exit.
                      Closing{"TabThenSpace", "Tab space", Closing::kKeys},
                      Closing{"ShiftTabThenSpace", "Shift_L+Tab space", Closing::kKeys},
                      Closing{"ArrowsThenSpace", "Right Down space", Closing::kKeys},
                      // The window manager's own close key.
                      Closing{"AltF4", "Alt_L+F4", Closing::kKeys},
                      Closing{"ClickOnExit", nullptr, Closing::kExitButton},
                      Closing{"CloseBox", nullptr, Closing::kCloseBox}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tumbrik, WithoutAWindowManagerSitsAtItsPlaceAndClosesOnAltF4) {
  Start({.windowManager = false});
  // No frame: the client area's corner is the window's corner.
  EXPECT_TRUE(WaitUntil([&] { return Client() == Rect{155, 107, 300, 200}; })) << ToString(Client());
  EXPECT_FALSE(session_->FrameExtents(window_));
  // Nobody else takes Alt+F4, so the program itself closes on it.
  ASSERT_TRUE(session_->Focus(window_));
  session_->Type("Alt_L+F4");
  EXPECT_EQ(program_->WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
