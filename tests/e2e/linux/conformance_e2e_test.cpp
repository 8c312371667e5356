// The conformance table on the Linux desktop: the conformance program on a private X server
// with a window manager, driven through XTest as a user would, case for case as on every other
// backend.
#include <gtest/gtest.h>

#include <thread>

#include "cases.h"
#include "conformance_play.h"
#include "x_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using conformance::Case;

// The user at the program's window on X, through XTest.
class XDesktop : public ConformanceDesktop {
 public:
  XDesktop(Session& session, ::Window window, const Rect& client, Program& program)
      : session_(session), window_(window), client_(client), program_(program) {}
  void PointAt(int x, int y) override { session_.MovePointer(client_.x + x, client_.y + y); }
  // As a hand clicks: the button held a moment. Pressed and released at once, a click can be
  // lost between the window manager's grab and FLTK.
  void Click() override {
    session_.Press();
    std::this_thread::sleep_for(30ms);
    session_.Release();
  }
  void Press() override { session_.Press(); }
  void Release() override { session_.Release(); }
  void Type(const std::string& chord) override { session_.Type(chord); }
  void KeyDown(const std::string& key) override { session_.KeyDown(key); }
  void KeyUp(const std::string& key) override { session_.KeyUp(key); }
  void CloseBox() override { session_.CloseBox(window_); }
  void DismissMessageBox() override {
    // The message box carries the program's name as its title and closes on Enter.
    const auto box = session_.WaitForWindow("conformance", 5s);
    ASSERT_TRUE(box) << "no message box";
    ASSERT_TRUE(session_.Focus(*box));
    session_.Type("Return");
    EXPECT_TRUE(WaitUntil([&] { return !session_.Viewable(*box); }, 5s));
  }
  std::optional<int> WaitExit(std::chrono::milliseconds timeout) override { return program_.WaitExit(timeout); }

 private:
  Session& session_;
  ::Window window_;
  Rect client_;
  Program& program_;
};

class LinuxConformance : public testing::TestWithParam<Case> {};

TEST_P(LinuxConformance, Case) {
  Session session;
  TempDir dir;
  const std::filesystem::path output = dir.Path() / "output";
  Program program(Launch{{CONFORMANCE}, {"DISPLAY=" + session.DisplayName()}, output, {}, false});
  const auto window = session.WaitForWindow("Conformance");
  ASSERT_TRUE(window);
  ASSERT_TRUE(session.Focus(*window));
  // Once the window manager has framed the window, it stays where it is.
  Rect client;
  ASSERT_TRUE(WaitUntil([&] {
    const Rect was = client;
    client = session.ClientRect(*window);
    return session.FrameExtents(*window) && client == was;
  }));
  XDesktop desktop(session, *window, client, program);
  // The user clicks into the window first, where no button is: a window manager that focuses
  // windows by click holds the pointer during its first click into a window, and may keep the
  // release of a click sent faster than any hand clicks.
  desktop.PointAt(client.w - 3, client.h - 3);
  desktop.Click();
  std::this_thread::sleep_for(200ms);
  PlayConformanceCase(GetParam(), desktop, output);
}

INSTANTIATE_TEST_SUITE_P(Table, LinuxConformance, testing::ValuesIn(conformance::CasesFor(CONFORMANCE_CASES, "linux")),
                         [](const auto& p) { return conformance::TestName(p.param); });

}  // namespace
}  // namespace e2e
