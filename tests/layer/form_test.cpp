#include <gtest/gtest.h>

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
    EXPECT_EQ(f.Lamp->FigureRect(), (TRect{120, 10, 20, 20}));
    f.Lamp->SetShape(stEllipse);
    EXPECT_EQ(f.Lamp->FigureRect(), (TRect{100, 10, 60, 20}));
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
