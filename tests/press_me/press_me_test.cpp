#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Unit1.h"
#include "Unit2.h"
#include "core/random.h"
#include "headless/headless.h"

using namespace forms;
using headless::Desktop;

namespace {

// Runs Tumbrik's main routine with `user` acting while its loop runs; returns the exit code.
int RunTumbrik(Desktop& desk, const std::function<void(Desktop&)>& user) {
  desk.SetUser(user);
  return Start(desk, "C:\\Toys\\Tumbrik.exe", ProgramMain);
}

struct Cell {
  Integer left, top;
};
const Cell kCells[9] = {{10, 10}, {110, 10}, {210, 10}, {10, 60}, {110, 60}, {210, 60}, {10, 110}, {110, 110}, {210, 110}};

int CellOf(const TButton& b) {
  for (int i = 0; i < 9; ++i) {
    if (b.Left() == kCells[i].left && b.Top() == kCells[i].top) return i;
  }
  return -1;
}

}  // namespace

TEST(PlacementRule, MapsEachCellToItsGridPosition) {
  for (Integer cell = 0; cell < 9; ++cell) {
    EXPECT_EQ(CellLeft(cell), kCells[cell].left) << cell;
    EXPECT_EQ(CellTop(cell), kCells[cell].top) << cell;
    // The lowest row ends at 140, above "Выход" (160 to 190).
    EXPECT_LE(CellTop(cell) + 30, 140);
  }
}

TEST(Tumbrik, StartsWithOnlyTheExitButtonAndTheGameWindowShown) {
  Desktop desk;
  const int code = RunTumbrik(desk, [](Desktop& d) {
    EXPECT_EQ(Application->Title(), "Tumbrik");
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_TRUE(d.Mapped(*Form1));
    EXPECT_FALSE(d.Mapped(*Form2));
    EXPECT_EQ(Form1->Caption(), "Form1");
    EXPECT_EQ(Form1->Left(), 155);
    EXPECT_EQ(Form1->Top(), 107);
    EXPECT_EQ(Form1->ClientWidth(), 300);
    EXPECT_EQ(Form1->ClientHeight(), 200);
    EXPECT_EQ(Form1->BorderStyle, bsSingle);
    EXPECT_FALSE(Form1->Button1->Visible());
    EXPECT_TRUE(Form1->Button2->Visible());
    EXPECT_EQ(Form1->Button2->Caption(), "Выход");
    EXPECT_EQ(Form1->ActiveControl(), Form1->Button2);
    d.PressKey(*Form1, Key::Enter);
  });
  EXPECT_EQ(code, 0);
}

// Waiting -> Jumping -> Caught.
TEST(Tumbrik, WaitingJumpingCaught) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    TButton& b1 = *Form1->Button1;
    // Waiting: a click on the empty grid does nothing; no tick before 500 ms.
    for (const Cell& c : kCells) d.Click(*Form1, c.left + 5, c.top + 5);
    d.Advance(499);
    EXPECT_FALSE(b1.Visible());
    EXPECT_EQ(Form1->ActiveControl(), Form1->Button2);

    // First tick: shown, then Top, then Left.
    d.ClearLog();
    d.Advance(1);
    EXPECT_TRUE(b1.Visible());
    ASSERT_NE(CellOf(b1), -1);
    std::vector<std::string> order;
    for (const std::string& line : d.Log()) order.push_back(line.substr(0, line.find('=')));
    std::vector<std::string> expected{"Form1.Button1 Visible"};
    if (b1.Top() != 10) expected.push_back("Form1.Button1 Top");
    if (b1.Left() != 10) expected.push_back("Form1.Button1 Left");
    EXPECT_EQ(order, expected);

    // Jumping: one of the nine cells after every tick, every cell over many ticks.
    std::set<int> seen;
    for (int tick = 0; tick < 200; ++tick) {
      d.Advance(500);
      const int cell = CellOf(b1);
      ASSERT_NE(cell, -1) << b1.Left() << "," << b1.Top();
      seen.insert(cell);
      EXPECT_EQ(b1.Caption(), "Нажми меня!");
    }
    EXPECT_EQ(seen.size(), 9u);

    // Caught: a click on it.
    const Cell caughtAt{b1.Left(), b1.Top()};
    d.Click(*Form1, caughtAt.left + 40, caughtAt.top + 15);
    EXPECT_EQ(b1.Caption(), "Готово!");
    EXPECT_FALSE(b1.Enabled());
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_EQ(d.RunningTimers(), 0);
    d.ClearLog();
    d.Advance(10000);
    EXPECT_TRUE(d.Log().empty());
    EXPECT_EQ(b1.Left(), caughtAt.left);
    EXPECT_EQ(b1.Top(), caughtAt.top);
    d.Click(*Form1, caughtAt.left + 40, caughtAt.top + 15);  // disabled: no click
    EXPECT_EQ(b1.Caption(), "Готово!");

    d.Click(*Form1, 150, 175);  // "Выход"
    EXPECT_TRUE(Application->Terminated());
  });
}

// "Выход", the close box and Alt+F4 end the program with exit code 0 in every state, though the
// hidden window still exists; every window is destroyed.
TEST(Tumbrik, EveryWayOfClosingEndsTheProgramInEveryState) {
  enum class State { Waiting, Jumping, Caught };
  enum class Way { ExitButton, EnterKey, CloseBox, AltF4 };
  for (State state : {State::Waiting, State::Jumping, State::Caught}) {
    for (Way way : {Way::ExitButton, Way::EnterKey, Way::CloseBox, Way::AltF4}) {
      SCOPED_TRACE(testing::Message() << "state " << int(state) << ", way " << int(way));
      Desktop desk;
      const int code = RunTumbrik(desk, [&](Desktop& d) {
        if (state != State::Waiting) d.Advance(1700);
        if (state == State::Caught) {
          d.Click(*Form1, Form1->Button1->Left() + 1, Form1->Button1->Top() + 1);
          ASSERT_FALSE(Form1->Button1->Enabled());
        }
        ASSERT_NE(Form2, nullptr);
        switch (way) {
          case Way::ExitButton: d.Click(*Form1, 111, 161); break;
          case Way::EnterKey: d.PressKey(*Form1, Key::Enter); break;
          case Way::CloseBox: d.CloseBox(*Form1); break;
          case Way::AltF4: d.PressKey(*Form1, Key::AltF4); break;
        }
        EXPECT_TRUE(Application->Terminated());
      });
      EXPECT_EQ(code, 0);
      EXPECT_EQ(desk.WindowsAlive(), 0);
      EXPECT_EQ(desk.ButtonsAlive(), 0);
      EXPECT_EQ(desk.RunningTimers(), 0);
    }
  }
}

TEST(Tumbrik, KeyboardFocusNeverReachesTheJumpingButton) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    d.Advance(500);
    ASSERT_TRUE(Form1->Button1->Visible());
    for (int i = 0; i < 3; ++i) {
      d.PressKey(*Form1, Key::Tab);
      EXPECT_EQ(Form1->ActiveControl(), Form1->Button2);
      d.PressKey(*Form1, Key::Tab, ssShift);
      EXPECT_EQ(Form1->ActiveControl(), Form1->Button2);
    }
    d.PressKey(*Form1, Key::Space);  // the focused "Выход"
    EXPECT_TRUE(Application->Terminated());
  });
}

// Clicked with the pointer, the jumping button takes the focus; once caught it is disabled and
// Enter goes to the default button again.
TEST(Tumbrik, EnterAfterTheCatchActivatesExit) {
  Desktop desk;
  const int code = RunTumbrik(desk, [](Desktop& d) {
    d.Advance(500);
    d.Click(*Form1, Form1->Button1->Left() + 1, Form1->Button1->Top() + 1);
    EXPECT_NE(Form1->ActiveControl(), Form1->Button1);
    d.PressKey(*Form1, Key::Enter);
    EXPECT_TRUE(Application->Terminated());
  });
  EXPECT_EQ(code, 0);
}

TEST(Tumbrik, SeedsTheGeneratorWhileCreatingTheFirstWindowBeforeAnyTick) {
  Desktop desk;
  RandSeed = 0xDEADBEEF;
  bool checked = false;
  RunTumbrik(desk, [&](Desktop& d) {
    EXPECT_EQ(d.Now(), 0);
    EXPECT_NE(RandSeed, 0xDEADBEEFu);
    checked = true;
    d.CloseBox(*Form1);
  });
  EXPECT_TRUE(checked);
}

TEST(Tumbrik, TheTrafficLightWindowStaysHiddenForTheWholeRun) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    EXPECT_EQ(Form2->Caption(), "Светофор");
    d.Advance(5000);
    d.Click(*Form1, Form1->Button1->Left() + 1, Form1->Button1->Top() + 1);
    d.Advance(5000);
    EXPECT_FALSE(d.Mapped(*Form2));
    for (const std::string& line : d.Log()) EXPECT_NE(line, "Form2 shown");
    d.CloseBox(*Form1);
  });
}

// On a screen of 144 dpi, whether the program started there or its windows were moved there,
// both windows are half as large again: the hidden traffic light too, which stays hidden. The
// grid is the program's own rule in pixels (rows 50 apart, columns 100, margin 10), which the
// layer does not scale at start-up either: the jumping button, now 120 x 45, lands on the same
// nine cells and so keeps to the upper left of the larger window, well above "Выход".
TEST(Tumbrik, AtAHigherDensityTheWindowsScaleAndTheGridKeepsItsPixels) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved from 96 to 144 dpi" : "started at 144 dpi");
    headless::Options screen;
    screen.pixelsPerInch = moved ? 96 : 144;
    Desktop desk(screen);
    RunTumbrik(desk, [&](Desktop& d) {
      TButton& b1 = *Form1->Button1;
      if (moved) {
        d.Advance(1500);  // jumping: three ticks
        const Cell before{b1.Left(), b1.Top()};
        ASSERT_NE(CellOf(b1), -1);
        d.ChangeDensity(*Form1, 144, 232, 160);
        d.ChangeDensity(*Form2, 144, 232, 160);
        // Until the next tick it stays where it was, in the scaled window's pixels.
        EXPECT_EQ(b1.BoundsRect(), (TRect{MulDiv(before.left, 3, 2), MulDiv(before.top, 3, 2), 120, 45}));
        EXPECT_EQ(Form1->Left(), 232);
        EXPECT_EQ(Form1->Top(), 160);
      }
      EXPECT_EQ(Form1->CurrentPixelsPerInch(), 144);
      EXPECT_EQ(Form1->ClientWidth(), 450);
      EXPECT_EQ(Form1->ClientHeight(), 300);
      EXPECT_EQ(Form1->Font.Height, -17);  // -11 * 1.5 = -16.5
      EXPECT_EQ(Form1->Button2->BoundsRect(), (TRect{165, 240, 120, 45}));
      EXPECT_EQ(Form2->ClientWidth(), 168);   // 112 * 1.5
      EXPECT_EQ(Form2->ClientHeight(), 410);  // 273 * 1.5 = 409.5
      EXPECT_EQ(Form2->Shape1->BoundsRect(), (TRect{38, 12, 92, 92}));  // 25, 8, 61 * 1.5
      EXPECT_EQ(Form2->Shape3->BoundsRect(), (TRect{38, 252, 92, 92}));
      EXPECT_FALSE(d.Mapped(*Form2));
      // The lamp's circle is the scaled one: radius 46 about (84, 58).
      EXPECT_EQ(CircleStyleAt(*Form2->Shape1, 84 + 45, 58), bsSolid);
      EXPECT_EQ(CircleStyleAt(*Form2->Shape1, 84 + 46, 58), bsClear);

      std::set<int> seen;
      for (int tick = 0; tick < 200; ++tick) {
        d.Advance(500);
        const int cell = CellOf(b1);
        ASSERT_NE(cell, -1) << b1.Left() << "," << b1.Top();
        seen.insert(cell);
        EXPECT_EQ(b1.Width(), 120);
        EXPECT_EQ(b1.Height(), 45);
        EXPECT_LT(b1.Top() + b1.Height(), Form1->Button2->Top());
      }
      EXPECT_EQ(seen.size(), 9u);
      // Caught in its scaled width, past the 80 pixels it had.
      d.Click(*Form1, b1.Left() + 100, b1.Top() + 40);
      EXPECT_EQ(b1.Caption(), "Готово!");
      d.Click(*Form1, 170, 280);  // "Выход" where it is now
      EXPECT_TRUE(Application->Terminated());
    });
  }
}

// --- The traffic light, shown by the test. ---

TEST(CircleStyleAt, IsSolidStrictlyInsideTheCircleOfHalfTheWidth) {
  struct THolder : TForm {
    void Publish(Publisher&) override {}
  } holder;  // a window that owns the shape, never built or shown
  TShape& shape = holder.Create<TShape>();
  shape.SetBounds({25, 8, 61, 61});  // radius 30, centre (55, 38)
  const struct {
    Integer x, y;
    TBrushStyle style;
  } cases[] = {
      {55, 38, bsSolid}, {85, 38, bsClear}, {84, 38, bsSolid}, {25, 38, bsClear}, {26, 38, bsSolid},
      {55, 8, bsClear},  {55, 9, bsSolid},  {55, 68, bsClear}, {77, 59, bsClear}, {76, 59, bsSolid},
      {25, 8, bsClear},  {55, 78, bsClear},
  };
  for (const auto& c : cases) EXPECT_EQ(CircleStyleAt(shape, c.x, c.y), c.style) << c.x << "," << c.y;

  // Wider than tall: half the width is the radius and both offsets of the centre.
  shape.SetBounds({0, 0, 100, 20});  // radius 50, centre (50, 50)
  EXPECT_EQ(CircleStyleAt(shape, 50, 95), bsSolid);  // far below the box
  EXPECT_EQ(CircleStyleAt(shape, 50, 0), bsClear);   // on the circle
  EXPECT_EQ(CircleStyleAt(shape, 50, 10), bsSolid);
}

TEST(TrafficLight, LampsFollowThePointer) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    Form2->Show();
    const auto styles = [] {
      return std::vector<TBrushStyle>{Form2->Shape1->Brush()->Style(), Form2->Shape2->Brush()->Style(),
                                      Form2->Shape3->Brush()->Style()};
    };
    EXPECT_EQ(styles(), (std::vector{bsClear, bsClear, bsClear}));
    const struct {
      Integer x, y;
      std::vector<TBrushStyle> lit;
    } cases[] = {
        {55, 38, {bsSolid, bsClear, bsClear}},  {85, 38, {bsClear, bsClear, bsClear}},
        {84, 38, {bsSolid, bsClear, bsClear}},  {55, 78, {bsClear, bsClear, bsClear}},
        {55, 118, {bsClear, bsSolid, bsClear}}, {60, 200, {bsClear, bsClear, bsSolid}},
        {5, 5, {bsClear, bsClear, bsClear}},
    };
    for (const auto& c : cases) {
      d.MoveMouse(*Form2, c.x, c.y);
      EXPECT_EQ(styles(), c.lit) << c.x << "," << c.y;
    }
    EXPECT_EQ(Form2->Shape1->Brush()->Color(), clRed);
    EXPECT_EQ(Form2->Shape2->Brush()->Color(), clYellow);
    EXPECT_EQ(Form2->Shape3->Brush()->Color(), clLime);

    // Leaving the window straight from inside a lamp leaves it lit.
    d.MoveMouse(*Form2, 55, 118);
    d.MoveMouse(*Form2, 500, 118);
    d.MoveMouse(*Form2, -1, 118);
    EXPECT_EQ(styles(), (std::vector{bsClear, bsSolid, bsClear}));
    d.CloseBox(*Form1);
  });
}

// Every move sets each lamp's colour and then its style: a lamp that stays clear is first made
// solid by its colour and then cleared, in the order Shape1, Shape2, Shape3.
TEST(TrafficLight, SetsColourBeforeStyleOnEveryMoveForAllThreeLamps) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    Form2->Show();
    d.MoveMouse(*Form2, 5, 5);
    d.ClearLog();
    d.MoveMouse(*Form2, 6, 5);
    EXPECT_EQ(d.Log(), (std::vector<std::string>{
                           "Form2 paint Shape1 bsSolid 0000FF", "Form2 paint Shape1 bsClear 0000FF",
                           "Form2 paint Shape2 bsSolid 00FFFF", "Form2 paint Shape2 bsClear 00FFFF",
                           "Form2 paint Shape3 bsSolid 00FF00", "Form2 paint Shape3 bsClear 00FF00"}));
    d.CloseBox(*Form1);
  });
}

TEST(TrafficLight, AWiderLampIsTestedWithHalfItsWidth) {
  Desktop desk;
  RunTumbrik(desk, [](Desktop& d) {
    Form2->Show();
    Form2->Shape1->SetWidth(81);  // radius 40, centre (65, 48): reaches below its 61-pixel box
    d.MoveMouse(*Form2, 65, 86);
    EXPECT_EQ(Form2->Shape1->Brush()->Style(), bsSolid);
    d.CloseBox(*Form1);
  });
}
