#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

using namespace forms;
using headless::Desktop;

// Tab order: Second (TabOrder 0), then First (1). Tab stops that are hidden, disabled or not
// tab stops are skipped; focus starts on the first tab stop when the window is shown.
TEST(Keyboard, TabMovesThroughTabStopsInTabOrder) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    EXPECT_EQ(f.ActiveControl(), f.Second);
    d.PressKey(f, Key::Tab);
    EXPECT_EQ(f.ActiveControl(), f.First);
    d.PressKey(f, Key::Tab);
    EXPECT_EQ(f.ActiveControl(), f.Second);
    d.PressKey(f, Key::Tab, ssShift);
    EXPECT_EQ(f.ActiveControl(), f.First);

    for (auto skip : {+[](TButton* b) { b->SetVisible(false); }, +[](TButton* b) { b->SetEnabled(false); },
                      +[](TButton* b) { b->SetTabStop(false); }}) {
      f.SetActiveControl(f.Second);
      skip(f.First);
      d.PressKey(f, Key::Tab);
      EXPECT_EQ(f.ActiveControl(), f.Second);
      f.First->SetVisible(true);
      f.First->SetEnabled(true);
      f.First->SetTabStop(true);
    }
    d.PressKey(f, Key::Enter);  // leave the loop
  });
}

TEST(Keyboard, SpaceClicksTheFocusedButtonEnterTheFocusedElseTheDefault) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    f.SetActiveControl(f.First);
    d.PressKey(f, Key::Space);
    EXPECT_EQ(f.lastClicked, "First");
    d.PressKey(f, Key::Enter);
    EXPECT_EQ(f.lastClicked, "First");  // the focused button, though not the default
    EXPECT_EQ(f.clicks, 2);

    f.First->SetEnabled(false);  // the focused button goes: the focus with it
    EXPECT_EQ(f.ActiveControl(), nullptr);
    d.PressKey(f, Key::Space);
    EXPECT_EQ(f.clicks, 2);
    d.PressKey(f, Key::Enter);
    EXPECT_EQ(f.lastClicked, "Second");  // the default button

    f.Second->SetVisible(false);  // no focus, no usable default: Enter does nothing
    d.PressKey(f, Key::Enter);
    EXPECT_EQ(f.clicks, 3);
    d.PressKey(f, Key::AltF4);
  });
}

// Space pushes the focused button in and clicks it once, on release; its auto-repeats change
// nothing; moving the focus away, or the button going, lets it go without a click.
TEST(Keyboard, SpaceClicksOnReleaseAndShowsTheButtonPushedMeanwhile) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    f.SetActiveControl(f.First);
    d.ClearLog();
    for (int repeat = 0; repeat < 20; ++repeat) d.KeyDown(f, Key::Space);
    EXPECT_EQ(f.clicks, 0);
    EXPECT_EQ(f.PressedControl(), f.First);
    EXPECT_EQ(d.Log(), std::vector<std::string>{"Fixture.First Pressed=True"});
    d.KeyUp(f, Key::Space);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.PressedControl(), nullptr);
    EXPECT_EQ(d.Log().back(), "Fixture.First Pressed=False");

    d.KeyUp(f, Key::Space);  // a release with nothing held
    EXPECT_EQ(f.clicks, 1);

    const std::function<void()> cancels[] = {
        [&] { d.PressKey(f, Key::Tab); },             // the focus moves on
        [&] { d.Click(f, 75, 15); },                  // a click elsewhere takes the focus
        [&] { f.First->SetEnabled(false); },          // the button greys out
        [&] { f.First->SetVisible(false); },          // or goes
        [&] { f.SetActiveControl(f.Second); },        // the program moves the focus
    };
    for (const auto& cancel : cancels) {
      f.First->SetEnabled(true);
      f.First->SetVisible(true);
      f.SetActiveControl(f.First);
      f.lastClicked.clear();
      d.KeyDown(f, Key::Space);
      d.ClearLog();
      cancel();
      EXPECT_EQ(f.PressedControl(), nullptr);
      EXPECT_NE(std::find(d.Log().begin(), d.Log().end(), "Fixture.First Pressed=False"), d.Log().end());
      d.KeyUp(f, Key::Space);
      EXPECT_NE(f.lastClicked, "First");
    }
    d.PressKey(f, Key::AltF4);
  });
}

TEST(Pointer, ButtonsTakeClicksOnlyWhenVisibleAndEnabledAndAClickFocuses) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    f.First->SetTabStop(false);  // a click focuses a button even if Tab cannot reach it
    d.Click(f, 11, 11);
    EXPECT_EQ(f.ActiveControl(), f.First);
    EXPECT_EQ(f.clicks, 1);
    f.First->SetEnabled(false);
    d.Click(f, 12, 12);
    f.First->Click();
    EXPECT_EQ(f.clicks, 1);
    f.First->SetEnabled(true);
    f.First->SetVisible(false);
    d.Click(f, 13, 13);
    EXPECT_EQ(f.clicks, 1);
    d.Click(f, 100, 90);  // empty client area
    EXPECT_EQ(f.clicks, 1);
    d.CloseBox(f);
  });
}

// Pointer movement goes to the topmost visible, enabled control under the pointer in its own
// coordinates; elsewhere, over a disabled shape or a disabled button, to the window in client
// coordinates.
TEST(Pointer, MovementIsRoutedLikeAWindowDoes) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    d.MoveMouse(f, 12, 15);   // First, at 10,10
    d.MoveMouse(f, 59, 29);   // First's bottom-right pixel
    d.MoveMouse(f, 60, 30);   // just outside
    d.MoveMouse(f, 150, 30);  // over the disabled lamp
    d.MoveMouse(f, 75, 15);   // Second: enabled, no handler: the window sees nothing
    f.First->SetEnabled(false);
    d.MoveMouse(f, 12, 16);
    f.Lamp->SetEnabled(true);
    d.MoveMouse(f, 151, 31);  // an enabled shape takes the movement itself
    d.MoveMouse(f, 200, 30);  // outside the client area: not this window's
    EXPECT_EQ(f.moves, (std::vector<std::string>{"First 2,5", "First 49,19", "Fixture 60,30", "Fixture 150,30",
                                                 "Fixture 12,16"}));
    d.CloseBox(f);
  });
}

TEST(Brush, SettingTheColourOfAClearBrushMakesItSolid) {
  TBrush brush;
  int changes = 0;
  brush.OnChange = [&] { ++changes; };
  brush.SetStyle(bsClear);
  brush.SetColor(clRed);
  EXPECT_EQ(brush.Style(), bsSolid);
  brush.SetStyle(bsClear);  // style after colour: the style stays
  EXPECT_EQ(brush.Style(), bsClear);
  EXPECT_EQ(brush.Color(), clRed);
  brush.SetColor(clRed);  // same colour, still turns it solid
  EXPECT_EQ(brush.Style(), bsSolid);
  EXPECT_EQ(changes, 4);
  brush.SetColor(clRed);  // nothing changes: no repaint
  brush.SetStyle(bsSolid);
  EXPECT_EQ(changes, 4);
}

TEST(Shape, RepaintsWhenItsBrushChangesAndDrawsACircleInItsBox) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    d.ClearLog();
    f.Lamp->Brush()->SetStyle(bsClear);
    f.Lamp->Brush()->SetColor(clLime);
    EXPECT_EQ(d.Log(), (std::vector<std::string>{"Fixture paint Lamp bsClear FFFFFF", "Fixture paint Lamp bsSolid 00FF00"}));
    f.Lamp->SetBounds({100, 10, 60, 20});
    EXPECT_EQ(f.Lamp->CircleBox(), (TRect{120, 10, 20, 20}));
    f.Lamp->SetBounds({100, 10, 20, 60});
    EXPECT_EQ(f.Lamp->CircleBox(), (TRect{100, 30, 20, 20}));
    d.CloseBox(f);
  });
}

TEST(Window, OuterSizeIsTheClientAreaPlusTheFrame) {
  headless::Options o = FixtureOptions();
  o.frame = {3, 5, 22, 7};
  Desktop desk(o);
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    EXPECT_EQ(f.Width(), 208);
    EXPECT_EQ(f.Height(), 129);
    f.SetWidth(300);
    EXPECT_EQ(f.ClientWidth(), 292);
    f.SetClientHeight(50);
    EXPECT_EQ(f.Height(), 79);
    d.DragResize(f, 120, 60);  // sizeable: the user may
    EXPECT_EQ(f.ClientWidth(), 120);
    EXPECT_EQ(f.Width(), 128);
    f.SetLeft(5);
    EXPECT_EQ(d.Log().back(), "Fixture Position=5,30");
    d.CloseBox(f);
  });
}

TEST(Window, AFixedFrameRefusesDragging) {
  Desktop desk(FixtureOptions(FixtureWith("Left = 20", "BorderStyle = bsSingle")));
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    d.DragResize(f, 120, 60);
    EXPECT_EQ(f.ClientWidth(), 200);
    d.CloseBox(f);
  });
}

// A density change scales the window from the density it is drawn at, with the layout
// builder's rounding (MulDiv, half away from zero), each change from the last one's values: a
// way back need not return the values it started from.
TEST(Density, ChangesScaleFromTheDensityTheWindowIsDrawnAt) {
  struct Case {
    const char* what;
    int screen;                // the density the layout (stored at 96) is built for
    std::vector<int> changes;  // each a new density
    TRect first, second, lamp;
    Integer clientWidth, clientHeight, fontHeight;
  } cases[] = {
      // 10 * 1.25 = 12.5, 50 * 1.25 = 62.5, 70 * 1.25 = 87.5, 130 * 1.25 = 162.5, -11 * 1.25 = -13.75
      {"96 to 120", 96, {120}, {13, 13, 63, 25}, {88, 13, 63, 25}, {163, 13, 50, 50}, 250, 125, -14},
      // built at 120 as above, then 13 * 0.8 = 10.4, 63 * 0.8 = 50.4, -14 * 0.8 = -11.2
      {"120 to 96", 120, {96}, {10, 10, 50, 20}, {70, 10, 50, 20}, {130, 10, 40, 40}, 200, 100, -11},
      // -11 * 1.5 = -16.5
      {"96 to 144", 96, {144}, {15, 15, 75, 30}, {105, 15, 75, 30}, {195, 15, 60, 60}, 300, 150, -17},
      // -17 / 1.5 = -11.33: back where it started
      {"96 to 144 and back", 96, {144, 96}, {10, 10, 50, 20}, {70, 10, 50, 20}, {130, 10, 40, 40}, 200, 100, -11},
      // 13 * 1.2 = 15.6, then 16 / 1.5 = 10.67: one pixel off the start
      {"96 to 120 to 144 to 96", 96, {120, 144, 96}, {11, 11, 51, 20}, {71, 11, 51, 20}, {131, 11, 40, 40}, 200, 100, -11},
      {"to the density it is drawn at: nothing", 120, {120}, {13, 13, 63, 25}, {88, 13, 63, 25}, {163, 13, 50, 50}, 250, 125, -14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop desk(FixtureOptions(kFixtureLayout, c.screen));
    RunFixture(desk, [&](Desktop& d, TFixtureForm& f) {
      EXPECT_EQ(f.CurrentPixelsPerInch(), c.screen);
      Integer left = 20;
      for (int dpi : c.changes) d.ChangeDensity(f, dpi, left += 100, 30);
      EXPECT_EQ(f.First->BoundsRect(), c.first);
      EXPECT_EQ(f.Second->BoundsRect(), c.second);
      EXPECT_EQ(f.Lamp->BoundsRect(), c.lamp);
      EXPECT_EQ(f.ClientWidth(), c.clientWidth);
      EXPECT_EQ(f.ClientHeight(), c.clientHeight);
      EXPECT_EQ(f.Font.Height, c.fontHeight);
      EXPECT_EQ(f.CurrentPixelsPerInch(), c.changes.back());
      EXPECT_EQ(f.PixelsPerInch, 96);  // the layout's own density
      EXPECT_EQ(f.TextHeight, 13);
      EXPECT_EQ(f.Left(), left);  // where the desktop put it
      EXPECT_EQ(f.Top(), 30);
      d.CloseBox(f);
    });
  }
}

// Below 96 dpi a window keeps its 96-dpi pixels, built on such a screen or moved to one, so a
// handler's pixels (Tumbrik's grid) still match the layout; above it, it scales as usual.
TEST(Density, NeverLaidOutBelowNinetySix) {
  const TRect at96{10, 10, 50, 20}, at144{15, 15, 75, 30};
  const struct Case {
    const char* what;
    int screen;
    std::vector<int> changes;
    Integer density;
    TRect first;
    Integer clientWidth, fontHeight;
  } cases[] = {
      {"built at 72", 72, {}, 96, at96, 200, -11},
      {"built at 95", 95, {}, 96, at96, 200, -11},
      {"built at 24", 24, {}, 96, at96, 200, -11},
      {"built at 144, moved to 72", 144, {72}, 96, at96, 200, -11},
      {"built at 72, moved to 144", 72, {144}, 144, at144, 300, -17},
      {"built at 96, moved to 48 and to 144", 96, {48, 144}, 144, at144, 300, -17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop desk(FixtureOptions(kFixtureLayout, c.screen));
    RunFixture(desk, [&](Desktop& d, TFixtureForm& f) {
      for (int dpi : c.changes) d.ChangeDensity(f, dpi, 20, 30);
      EXPECT_EQ(f.CurrentPixelsPerInch(), c.density);
      EXPECT_EQ(f.First->BoundsRect(), c.first);
      EXPECT_EQ(f.ClientWidth(), c.clientWidth);
      EXPECT_EQ(f.Font.Height, c.fontHeight);
      d.CloseBox(f);
    });
  }
}

// ChangeScale by any ratio: the density drawn at follows it; a ratio that is not positive
// changes nothing. The backend hears of the client size and the font once, and of each control
// that moved; a shape repaints where it was and where it is.
TEST(Density, ChangeScaleTellsTheBackendAndIgnoresRatiosThatAreNotPositive) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    for (const auto& [m, dv] : {std::pair{0, 1}, {1, 0}, {-3, 2}, {3, -2}, {2, 2}}) {
      f.ChangeScale(m, dv);
      EXPECT_EQ(f.ClientWidth(), 200) << m << "/" << dv;
      EXPECT_EQ(f.CurrentPixelsPerInch(), 96) << m << "/" << dv;
    }
    d.ClearLog();
    f.ChangeScale(3, 2);
    EXPECT_EQ(f.CurrentPixelsPerInch(), 144);
    EXPECT_EQ(f.First->BoundsRect(), (TRect{15, 15, 75, 30}));
    EXPECT_EQ(d.Log(), (std::vector<std::string>{
                           "Fixture ClientSize=300x150", "Fixture Font.Height=-17", "Fixture.First Left=15",
                           "Fixture.First Top=15", "Fixture.First Width=75", "Fixture.First Height=30",
                           "Fixture.Second Left=105", "Fixture.Second Top=15", "Fixture.Second Width=75",
                           "Fixture.Second Height=30", "Fixture paint Lamp bsSolid FFFFFF",
                           "Fixture paint Lamp bsSolid FFFFFF"}));
    EXPECT_EQ(f.Left(), 20);  // the screen position is the desktop's to change
    f.ChangeScale(2, 3);
    EXPECT_EQ(f.CurrentPixelsPerInch(), 96);
    // Pointer input lands on the scaled controls.
    f.ChangeScale(2, 1);
    d.Click(f, 145, 25);  // inside Second at {140, 20, 100, 40}, outside the old {70, 10, 50, 20}
    EXPECT_EQ(f.lastClicked, "Second");
    d.CloseBox(f);
  });
}

// Toolkits size a font by its characters' height: a negative layout height is that height; a
// positive one is the cell's, with its leading, about a fifth more.
TEST(Font, CharacterHeightFromTheLayoutsHeight) {
  const std::pair<Integer, Integer> cases[] = {{-11, 11}, {-13, 13}, {12, 10}, {16, 13}, {0, 0}};
  for (const auto& [height, pixels] : cases) {
    TFont font;
    font.Height = height;
    EXPECT_EQ(font.CharacterHeight(), pixels) << height;
  }
}
