#include <gtest/gtest.h>

#include "Lorvane.h"
#include "core/random.h"
#include "headless/headless.h"

using namespace forms;
using headless::Desktop;

namespace {

// The headless frame: 4 px sides and bottom, 23 px caption bar.
headless::Options Screen(int dpi = 96) {
  headless::Options o;
  o.pixelsPerInch = dpi;
  o.frame = {4, 4, 23, 4};
  return o;
}

// Runs Lorvane_1's main routine as a fresh process would (generator at its start state).
int RunLorvane(Desktop& desk, const std::function<void(Desktop&)>& user) {
  RandSeed = 0;
  desk.SetUser(user);
  return Start(desk, "/usr/games/Lorvane_1", ProgramMain);
}

// Moves the pointer onto the middle of the button, as the user chasing it does.
void Chase(Desktop& d) {
  const TButton& b = *MainForm->MyFirstButton;
  d.MoveMouse(*MainForm, b.Left() + b.Width() / 2, b.Top() + b.Height() / 2);
}

}  // namespace

TEST(RunawayStep, TableOfMoves) {
  const struct {
    const char* what;
    TRect button;
    Integer direction, windowWidth, windowHeight;
    Integer left, top;
  } cases[] = {
      {"right, a whole step", {100, 100, 75, 25}, dRight, 700, 500, 175, 100},
      {"left, a whole step", {100, 100, 75, 25}, dLeft, 700, 500, 25, 100},
      {"down, a whole step", {100, 100, 75, 25}, dDown, 700, 500, 100, 125},
      {"up, a whole step", {100, 100, 75, 25}, dUp, 700, 500, 100, 75},
      {"left at Left 0: clamped back, stays", {0, 100, 75, 25}, dLeft, 700, 500, 0, 100},
      {"left cut short by the edge", {30, 100, 75, 25}, dLeft, 700, 500, 0, 100},
      {"right past the edge: flush with the outer width", {600, 100, 75, 25}, dRight, 700, 500, 625, 100},
      {"right when already flush", {625, 100, 75, 25}, dRight, 700, 500, 625, 100},
      {"up at Top 0", {100, 0, 75, 25}, dUp, 700, 500, 100, 0},
      {"down past the edge: flush with the outer height", {100, 460, 75, 25}, dDown, 700, 500, 100, 475},
      {"window narrower than the button: Left negative", {0, 100, 75, 25}, dRight, 50, 500, -25, 100},
      {"window lower than the button: Top negative", {100, 0, 75, 25}, dDown, 700, 10, 100, -15},
      {"outside a shrunken window, brought back", {600, 400, 75, 25}, dLeft, 300, 200, 225, 175},
      {"a direction out of range only clamps", {100, 100, 75, 25}, 7, 700, 500, 100, 100},
  };
  for (const auto& c : cases) {
    const TRect moved = RunawayStep(c.button, c.direction, c.windowWidth, c.windowHeight);
    EXPECT_EQ(moved.Left, c.left) << c.what;
    EXPECT_EQ(moved.Top, c.top) << c.what;
    EXPECT_EQ(moved.Width, c.button.Width) << c.what;
    EXPECT_EQ(moved.Height, c.button.Height) << c.what;
  }
}

// The 120-dpi layout at 96 dpi: every size times 0.8, rounded half away from zero.
TEST(Lorvane, ScalesItsLayoutToTheScreen) {
  Desktop desk(Screen(96));
  const int code = RunLorvane(desk, [](Desktop& d) {
    EXPECT_EQ(Application->Title(), "Lorvane_1");
    EXPECT_EQ(MainForm->Caption(), "MainForm");
    EXPECT_EQ(MainForm->BorderStyle, bsSizeable);
    EXPECT_EQ(MainForm->Left(), 192);  // screen position as stored
    EXPECT_EQ(MainForm->Top(), 132);
    EXPECT_EQ(MainForm->ClientWidth(), 550);   // 688 * 0.8 = 550.4
    EXPECT_EQ(MainForm->ClientHeight(), 352);  // 440 * 0.8
    EXPECT_EQ(MainForm->MyFirstButton->BoundsRect(), (TRect{198, 115, 60, 20}));
    EXPECT_EQ(MainForm->Font.Height, -10);  // -13 * 0.8 = -10.4
    EXPECT_EQ(MainForm->ActiveControl(), MainForm->MyFirstButton);
    EXPECT_EQ(MainForm->MyFirstButton->Caption(), "Нажми меня");
    EXPECT_TRUE(d.Mapped(*MainForm));
    d.CloseBox(*MainForm);
  });
  EXPECT_EQ(code, 0);
}

TEST(Lorvane, AtItsOwnDensityTheLayoutIsUsedAsStored) {
  Desktop desk(Screen(120));
  RunLorvane(desk, [](Desktop& d) {
    EXPECT_EQ(MainForm->ClientWidth(), 688);
    EXPECT_EQ(MainForm->MyFirstButton->BoundsRect(), (TRect{248, 144, 75, 25}));
    d.CloseBox(*MainForm);
  });
}

// Unseeded, the generator draws right, right, up, right, left, down, left, right, left, left.
TEST(Lorvane, TheFirstMovesFollowTheFixedSequence) {
  Desktop desk(Screen());
  RunLorvane(desk, [](Desktop& d) {
    const std::pair<Integer, Integer> expected[] = {{258, 115}, {318, 115}, {318, 95}, {378, 95}, {318, 95},
                                                    {318, 115}, {258, 115}, {318, 115}, {258, 115}, {198, 115}};
    for (const auto& [left, top] : expected) {
      Chase(d);
      EXPECT_EQ(MainForm->MyFirstButton->Left(), left);
      EXPECT_EQ(MainForm->MyFirstButton->Top(), top);
    }
    d.CloseBox(*MainForm);
  });
}

TEST(Lorvane, TwoRunsWithTheSameMovesEndAtTheSamePlace) {
  TRect ends[2];
  for (TRect& end : ends) {
    Desktop desk(Screen());
    RunLorvane(desk, [&](Desktop& d) {
      for (int i = 0; i < 500; ++i) Chase(d);
      end = MainForm->MyFirstButton->BoundsRect();
      d.CloseBox(*MainForm);
    });
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_NE(ends[0], (TRect{198, 115, 60, 20}));
}

// The bounds are the window's outer size, frame included: the button can end partly past the
// client area, never past the outer edge; and every move is a whole step unless a clamp cut it.
TEST(Lorvane, StaysWithinTheOuterSizeAndMovesByWholeSteps) {
  Desktop desk(Screen());
  RunLorvane(desk, [](Desktop& d) {
    const TButton& b = *MainForm->MyFirstButton;
    bool pastClientArea = false;
    for (int i = 0; i < 2000; ++i) {
      const TRect before = b.BoundsRect();
      Chase(d);
      const TRect after = b.BoundsRect();
      ASSERT_GE(after.Left, 0);
      ASSERT_GE(after.Top, 0);
      ASSERT_LE(after.Left + after.Width, MainForm->Width());
      ASSERT_LE(after.Top + after.Height, MainForm->Height());
      const Integer dx = std::abs(after.Left - before.Left), dy = std::abs(after.Top - before.Top);
      ASSERT_TRUE(dx == 0 || dy == 0);
      const bool atEdge = after.Left == 0 || after.Top == 0 || after.Left + after.Width == MainForm->Width() ||
                          after.Top + after.Height == MainForm->Height();
      if (!atEdge) {
        ASSERT_TRUE(dx == b.Width() || dy == b.Height()) << i;
      }
      if (after.Left + after.Width > MainForm->ClientWidth() || after.Top + after.Height > MainForm->ClientHeight())
        pastClientArea = true;
    }
    EXPECT_TRUE(pastClientArea);
    d.CloseBox(*MainForm);
  });
}

TEST(Lorvane, ResizingMovesNothingAndTheNextMoveClampsToTheNewOuterSize) {
  Desktop desk(Screen());
  RunLorvane(desk, [](Desktop& d) {
    const TButton& b = *MainForm->MyFirstButton;
    d.DragResize(*MainForm, 150, 80);  // outer 158 x 107
    EXPECT_EQ(b.BoundsRect(), (TRect{198, 115, 60, 20}));
    // Outside the window now, the pointer cannot reach it: move it back from code to chase it.
    MainForm->MyFirstButton->OnMouseMove(MainForm->MyFirstButton, 0, 0, 0);  // draws right
    EXPECT_EQ(b.Left(), 98);  // 258 clamped to 158 - 60
    EXPECT_EQ(b.Top(), 87);   // 115 clamped to 107 - 20
    d.DragResize(*MainForm, 30, 10);  // narrower and lower than the button
    Chase(d);                         // pointer at (128, 97) is outside: nothing moves
    EXPECT_EQ(b.Left(), 98);
    MainForm->MyFirstButton->OnMouseMove(MainForm->MyFirstButton, 0, 0, 0);  // draws right again
    EXPECT_EQ(b.Left(), -22);  // 38 - 60: left negative as the rule gives
    EXPECT_EQ(b.Top(), 17);    // 37 - 20
    d.CloseBox(*MainForm);
  });
}

// Moved mid-walk from 96 to 144 dpi, the window and the button scale from where they are (the
// button's Left and Top too), and the walk goes on from there in the new pixels: whole steps of
// the new width and height, clamped to the new outer size. The change scales the 96-dpi values,
// so a run started at 144 dpi differs by the rounding (826 x 528, the button at 298, 173).
TEST(Lorvane, AfterADensityChangeItStepsByItsNewSizeWithinTheNewOuterSize) {
  {
    Desktop desk(Screen(144));
    RunLorvane(desk, [](Desktop& d) {
      EXPECT_EQ(MainForm->ClientWidth(), 826);  // 688 * 1.2 = 825.6
      EXPECT_EQ(MainForm->MyFirstButton->BoundsRect(), (TRect{298, 173, 90, 30}));
      d.CloseBox(*MainForm);
    });
  }
  Desktop desk(Screen(96));
  RunLorvane(desk, [](Desktop& d) {
    const TButton& b = *MainForm->MyFirstButton;
    for (int i = 0; i < 3; ++i) Chase(d);  // right, right, up
    ASSERT_EQ(b.BoundsRect(), (TRect{318, 95, 60, 20}));
    d.ChangeDensity(*MainForm, 144, 300, 200);
    EXPECT_EQ(b.BoundsRect(), (TRect{477, 143, 90, 30}));  // 95 * 1.5 = 142.5
    EXPECT_EQ(MainForm->ClientWidth(), 825);                // 550 * 1.5
    EXPECT_EQ(MainForm->ClientHeight(), 528);
    EXPECT_EQ(MainForm->Font.Height, -15);
    EXPECT_EQ(MainForm->Width(), 833);  // outer: the frame's 4 + 4 and 23 + 4 around it
    EXPECT_EQ(MainForm->Height(), 555);
    // The fixed sequence goes on: right, left, down.
    const std::pair<Integer, Integer> next[] = {{567, 143}, {477, 143}, {477, 173}};
    for (const auto& [left, top] : next) {
      Chase(d);
      EXPECT_EQ(b.Left(), left);
      EXPECT_EQ(b.Top(), top);
    }
    bool right = false, bottom = false;
    for (int i = 0; i < 3000; ++i) {
      const TRect before = b.BoundsRect();
      Chase(d);
      const TRect after = b.BoundsRect();
      ASSERT_GE(after.Left, 0);
      ASSERT_GE(after.Top, 0);
      ASSERT_LE(after.Left + after.Width, 833);
      ASSERT_LE(after.Top + after.Height, 555);
      const Integer dx = std::abs(after.Left - before.Left), dy = std::abs(after.Top - before.Top);
      const bool atEdge = after.Left == 0 || after.Top == 0 || after.Left + 90 == 833 || after.Top + 30 == 555;
      ASSERT_TRUE(dx == 0 || dy == 0);
      if (!atEdge) {
        ASSERT_TRUE(dx == 90 || dy == 30) << i;
      }
      right = right || after.Left + after.Width == 833;
      bottom = bottom || after.Top + after.Height == 555;
    }
    // Both new outer edges reached, far past the old outer size of 558 x 379.
    EXPECT_TRUE(right);
    EXPECT_TRUE(bottom);
    d.CloseBox(*MainForm);
  });
}

// A click, Space or Enter on the focused button closes the program, however far it has run.
TEST(Lorvane, ActivatingTheButtonClosesTheProgram) {
  enum class Way { Space, Enter, ClickAtTheEdge };
  for (Way way : {Way::Space, Way::Enter, Way::ClickAtTheEdge}) {
    SCOPED_TRACE(int(way));
    Desktop desk(Screen());
    const int code = RunLorvane(desk, [&](Desktop& d) {
      for (int i = 0; i < 37; ++i) Chase(d);
      switch (way) {
        case Way::Space: d.PressKey(*MainForm, Key::Space); break;
        case Way::Enter: d.PressKey(*MainForm, Key::Enter); break;
        case Way::ClickAtTheEdge: {
          // Against the left edge, a move left leaves it under the pointer, where a click lands.
          TButton& b = *MainForm->MyFirstButton;
          b.SetLeft(0);
          for (int tries = 0; tries < 100 && !Application->Terminated(); ++tries) {
            const Integer x = b.Left() + 5, y = b.Top() + 5;
            d.MoveMouse(*MainForm, x, y);
            d.Click(*MainForm, x, y);
            if (!Application->Terminated()) b.SetBounds({0, 115, 60, 20});
          }
          break;
        }
      }
      EXPECT_TRUE(Application->Terminated());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(desk.WindowsAlive(), 0);
  }
}

TEST(Lorvane, NeverSeedsTheGenerator) {
  Desktop desk(Screen());
  RunLorvane(desk, [](Desktop& d) {
    EXPECT_EQ(RandSeed, 0u);
    d.CloseBox(*MainForm);
  });
}
