#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "fixture.h"

using namespace forms;
using headless::Desktop;

TEST(Title, IsTheFileNameUpToTheFirstDotWithLettersAfterTheFirstLowerCased) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tumbrik.exe", "Tumbrik"},
      {"C:\\Games\\TUMBRIK.EXE", "Tumbrik"},
      {"/usr/local/bin/Lorvane_1", "Lorvane_1"},
      {"./LORVANE_1.EXE", "Lorvane_1"},
      {"my.game.v2.exe", "my"},  // the first letter is kept as it is
      {"x", "x"},
      {"/opt/.hidden", ""},
      {"", ""},
      {"dir.d/Prog", "Prog"},
      {"Игра.exe", "Игра"},  // non-ASCII letters are left as they are
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(TitleFromProgramPath(path), title) << path;
}

TEST(Application, FirstWindowIsMainRunShowsItAndClosingItEndsTheProgram) {
  Desktop desk(FixtureOptions());
  TFixtureForm* first = nullptr;
  TFixtureForm* second = nullptr;
  bool ran = false;
  desk.SetUser([&](Desktop& d) {
    ran = true;
    EXPECT_EQ(Application->MainForm(), first);
    EXPECT_EQ(Application->Title(), "Fixture");
    EXPECT_TRUE(d.Mapped(*first));
    EXPECT_FALSE(d.Mapped(*second));
    second->Show();
    second->Close();  // not the main window: only hides it
    EXPECT_FALSE(d.Mapped(*second));
    EXPECT_FALSE(Application->Terminated());
    first->Close();
    EXPECT_TRUE(Application->Terminated());
    // Input already queued still reaches the window (the double delivers it as a real desktop
    // does); after the end the layer dispatches none of it.
    d.ClearLog();
    d.MoveMouse(*first, 12, 12);
    d.Click(*first, 15, 15);
    d.PressKey(*first, Key::Enter);
    d.PressKey(*first, Key::Tab);
    d.PressKey(*first, Key::Space);
    d.CloseBox(*first);
    d.Advance(1000);
    EXPECT_EQ(first->clicks, 0);
    EXPECT_EQ(first->ticks, 0);
    EXPECT_TRUE(first->moves.empty());
    EXPECT_TRUE(d.Log().empty()) << d.Log().front();  // no focus moved, nothing pushed
  });
  const int code = Start(desk, "/x/FIXTURE.EXE", [&] {
    Application->Initialize();
    Application->CreateForm(first);
    Application->CreateForm(second);
    EXPECT_FALSE(desk.Mapped(*first));  // visible only once Run starts
    Application->Run();
    // Every window is gone, the hidden one included.
    EXPECT_EQ(desk.WindowsAlive(), 0);
    EXPECT_EQ(desk.ButtonsAlive(), 0);
    EXPECT_EQ(desk.RunningTimers(), 0);
    return 0;
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Application, nullptr);
}

// An exception escaping a handler is reported (stderr and a message to the user) and the loop
// runs on.
TEST(Application, AnExceptionFromAHandlerIsReportedAndTheProgramRunsOn) {
  Desktop desk(FixtureOptions());
  testing::internal::CaptureStderr();
  const int code = RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
    f.throwOnClick = true;
    d.Click(f, 15, 15);
    EXPECT_EQ(d.ShownErrors().size(), 1u);
    d.Advance(100);
    EXPECT_EQ(f.ticks, 1);  // still dispatching
    f.throwOnClick = false;
    d.Click(f, 75, 15);
    EXPECT_EQ(f.clicks, 1);
    d.CloseBox(f);
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_NE(err.find("fixture: click went wrong"), std::string::npos) << err;
  ASSERT_EQ(desk.ShownErrors().size(), 1u);
  EXPECT_EQ(desk.ShownErrors()[0], (std::pair<std::string, std::string>{"fixture", "click went wrong"}));
}

TEST(Application, AWindowThatFailsToBuildLeavesTheOthersToBeDestroyed) {
  headless::Options o = FixtureOptions();
  Desktop desk(o);
  TFixtureForm* first = nullptr;
  struct TBroken : TFixtureForm {
    void Publish(Publisher& p) override {
      TFixtureForm::Publish(p);
      p.Class("TBroken");  // no such resource
    }
  };
  TBroken* broken = nullptr;
  testing::internal::CaptureStderr();
  const int code = Start(desk, "fixture", [&] {
    Application->CreateForm(first);
    Application->CreateForm(broken);
    ADD_FAILURE() << "creation went on";
    return 0;
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(desk.WindowsAlive(), 0);
  // Reported on stderr and in a message box, since a program started from a menu has no stderr.
  const std::string message = "cannot create a window: layout TBROKEN: the program carries no layout resource of that name";
  EXPECT_NE(err.find("fixture: " + message), std::string::npos) << err;
  EXPECT_EQ(desk.ShownErrors(), (std::vector<std::pair<std::string, std::string>>{{"fixture", message}}));
}

// The application never writes through a window reference after CreateForm returns: the
// reference may be a local of a helper that has returned, or freed, long before the end.
TEST(Application, AWindowReferenceNeedNotOutliveCreateForm) {
  Desktop desk(FixtureOptions());
  desk.SetUser([](Desktop& d) { d.CloseBox(*Application->MainForm()); });
  const int code = Start(desk, "fixture", [] {
    auto reference = std::make_unique<TFixtureForm*>(nullptr);
    Application->CreateForm(*reference);
    EXPECT_NE(*reference, nullptr);
    reference.reset();  // under AddressSanitizer, a later write through it fails the test
    Application->Run();
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(desk.WindowsAlive(), 0);
}

// Components with an owner are made by it, on the heap: one on the stack or inside another
// object, which its owner would delete, cannot be written.
static_assert(!std::is_default_constructible_v<Ownership>);
static_assert(!std::is_constructible_v<TButton, TForm*>);
static_assert(!std::is_constructible_v<TShape, TForm*>);
static_assert(!std::is_constructible_v<TTimer, TComponent*>);

TEST(Components, AWindowMakesItsComponentsAndDestroysThemWithItself) {
  struct THolder : TForm {
    void Publish(Publisher&) override {}
  };
  auto holder = std::make_unique<THolder>();
  TButton& button = holder->Create<TButton>();
  TTimer& timer = holder->Create<TTimer>();
  EXPECT_EQ(button.Owner(), holder.get());
  EXPECT_EQ(button.Parent(), holder.get());
  EXPECT_EQ(timer.Owner(), holder.get());
  ASSERT_EQ(holder->Components().size(), 2u);
  EXPECT_EQ(holder->Controls(), std::vector<TControl*>{&button});
  holder.reset();  // under AddressSanitizer, a double or mismatched delete fails here
}
