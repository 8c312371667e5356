// The conformance table on Wayland: the conformance program as a native client of a headless
// sway, driven through the compositor's virtual pointer and keyboard as a user would, case for
// case as on every other backend.
#include <gtest/gtest.h>

#include "cases.h"
#include "conformance_play.h"
#include "desktop.h"

namespace e2e {
namespace {

using conformance::Case;

// The user at the program's window on sway, through the compositor's virtual devices.
class SwayDesktop : public ConformanceDesktop {
 public:
  SwayDesktop(WaylandSession& session, WaylandInput& input, WaylandWindowUser& user, Program& program)
      : session_(session), input_(input), user_(user), program_(program) {}
  void PointAt(int x, int y) override { user_.PointAt(x, y); }
  void Click() override { input_.Click(); }
  void Press() override { input_.Press(); }
  void Release() override { input_.Release(); }
  void Type(const std::string& chord) override { input_.Type(chord); }
  void KeyDown(const std::string& key) override { input_.KeyDown(key); }
  void KeyUp(const std::string& key) override { input_.KeyUp(key); }
  // What sway's close request is: there is no close box of the program's own under sway's
  // title bar.
  void CloseBox() override { session_.Message("command", "[con_id=" + std::to_string(user_.Window().id) + "] kill"); }
  void DismissMessageBox() override {
    // The message box carries the program's name as its title and closes on Enter.
    const auto box = session_.WaitForWindow("conformance", 5s);
    ASSERT_TRUE(box) << "no message box";
    WaylandWindowUser boxUser(session_, input_, *box);
    ASSERT_TRUE(boxUser.Focus());
    input_.Type("Return");
    EXPECT_TRUE(WaitUntil([&] { return !session_.Find(box->id); }, 5s));
  }
  std::optional<int> WaitExit(std::chrono::milliseconds timeout) override { return program_.WaitExit(timeout); }

 private:
  WaylandSession& session_;
  WaylandInput& input_;
  WaylandWindowUser& user_;
  Program& program_;
};

class WaylandConformance : public WaylandDesktop, public ::testing::WithParamInterface<Case> {};

TEST_P(WaylandConformance, Case) {
  Start(CONFORMANCE, "Conformance");
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(user_->Focus());
  // Once sway has placed the window, it stays where it is.
  Rect client;
  ASSERT_TRUE(WaitUntil([&] {
    const Rect was = client;
    client = user_->Client();
    return client == was;
  }));
  SwayDesktop desktop(*session_, *input_, *user_, *program_);
  PlayConformanceCase(GetParam(), desktop, Output());
}

INSTANTIATE_TEST_SUITE_P(Table, WaylandConformance,
                         testing::ValuesIn(conformance::CasesFor(CONFORMANCE_CASES, "wayland")),
                         [](const auto& p) { return conformance::TestName(p.param); });

}  // namespace
}  // namespace e2e
