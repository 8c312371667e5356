#include <gtest/gtest.h>

#include "fixture.h"

using namespace forms;
using headless::Desktop;

// The fixture's Clock ticks every 100 ms from the moment its layout is loaded.
TEST(Timer, StartsCountingWhenTheLayoutIsLoadedBeforeTheWindowIsShown) {
  Desktop desk(FixtureOptions());
  TFixtureForm* form = nullptr;
  desk.SetUser([&](Desktop& d) {
    EXPECT_TRUE(form->Clock->Running());
    d.Advance(99);
    EXPECT_EQ(form->ticks, 0);
    d.Advance(1);
    EXPECT_EQ(form->ticks, 1);
    d.Advance(1000);
    EXPECT_EQ(form->ticks, 11);
    form->Close();
  });
  Start(desk, "fixture", [&] {
    Application->CreateForm(form);
    EXPECT_TRUE(form->Clock->Running());  // before Run shows anything
    EXPECT_FALSE(desk.Mapped(*form));
    Application->Run();
    return 0;
  });
}

TEST(Timer, EnabledSemantics) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    d.Advance(50);
    f.Clock->SetEnabled(true);  // already enabled: nothing restarts
    d.Advance(50);
    EXPECT_EQ(f.ticks, 1);

    f.Clock->SetEnabled(false);  // no further ticks
    EXPECT_FALSE(f.Clock->Running());
    d.Advance(1000);
    EXPECT_EQ(f.ticks, 1);

    f.Clock->SetEnabled(true);  // counts again from now
    d.Advance(99);
    EXPECT_EQ(f.ticks, 1);
    d.Advance(1);
    EXPECT_EQ(f.ticks, 2);

    f.Clock->SetInterval(30);  // a new interval counts from now
    d.Advance(90);
    EXPECT_EQ(f.ticks, 5);
    f.Clock->SetInterval(0);  // no interval, no ticks
    d.Advance(1000);
    EXPECT_EQ(f.ticks, 5);
    d.CloseBox(f);
  });
}

TEST(Timer, AHandlerThatStopsItsTimerGetsNoFurtherTick) {
  Desktop desk(FixtureOptions());
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    f.Clock->SetOnTimer([&f](TObject*) {
      ++f.ticks;
      f.Clock->SetEnabled(false);
    });
    d.Advance(1000);  // ten ticks were due; the first stops the rest
    EXPECT_EQ(f.ticks, 1);
    EXPECT_EQ(d.RunningTimers(), 0);
    d.CloseBox(f);
  });
}

TEST(Timer, WithoutAHandlerItDoesNotRun) {
  Desktop desk(FixtureOptions(FixtureWith("    OnTimer = ClockTimer\n", "")));
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    EXPECT_FALSE(f.Clock->Running());
    EXPECT_EQ(d.RunningTimers(), 0);
    d.CloseBox(f);
  });
}

// The classic timer runs exactly while it is enabled, its interval is above 0 and it has a
// handler: each of the three, changed at run time, starts or stops it.
TEST(Timer, RunsExactlyWhileEnabledWithAnIntervalAndAHandler) {
  Desktop desk(FixtureOptions(FixtureWith("    OnTimer = ClockTimer\n", "")));
  RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    const auto tick = [&f](TObject*) { ++f.ticks; };
    f.Clock->SetOnTimer(tick);  // assigned at run time: starts counting now
    EXPECT_TRUE(f.Clock->Running());
    d.Advance(250);
    EXPECT_EQ(f.ticks, 2);
    f.Clock->SetOnTimer([&f](TObject*) { f.ticks += 10; });  // another handler: the count goes on
    d.Advance(50);
    EXPECT_EQ(f.ticks, 12);
    f.Clock->SetOnTimer(nullptr);  // no handler: stopped
    EXPECT_FALSE(f.Clock->Running());
    d.Advance(1000);
    EXPECT_EQ(f.ticks, 12);

    f.Clock->SetEnabled(false);
    f.Clock->SetOnTimer(tick);  // a handler alone does not start a disabled timer
    EXPECT_FALSE(f.Clock->Running());
    f.Clock->SetInterval(0);
    f.Clock->SetEnabled(true);  // nor an enabled one without an interval
    EXPECT_FALSE(f.Clock->Running());
    f.Clock->SetInterval(100);  // all three: running
    EXPECT_TRUE(f.Clock->Running());
    d.Advance(100);
    EXPECT_EQ(f.ticks, 13);
    d.CloseBox(f);
  });
}

TEST(Timer, KeepsTickingWhileTheWindowIsHidden) {
  Desktop desk(FixtureOptions());
  TFixtureForm* second = nullptr;  // like every window reference, it outlives the application
  RunFixture(desk, [&](Desktop& d, TFixtureForm& f) {
    Application->CreateForm(second);  // not the main window, never shown
    d.Advance(250);
    EXPECT_EQ(second->ticks, 2);
    EXPECT_EQ(f.ticks, 2);
    d.CloseBox(f);
  });
}
