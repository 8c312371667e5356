// The tests' hands on the Wayland desktop, checked against a client that only listens
// (wayland_probe): the pointer lands where sway's tree says the window is, at any output scale,
// the left button and the keys arrive with their modifiers, and Alt+F4 asks the window to close.
#include <gtest/gtest.h>

#include "wayland_input.h"
#include "wayland_session.h"

namespace e2e {
namespace {


class WaylandInputTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    try {
      const int s = GetParam();
      session_ = std::make_unique<WaylandSession>(WaylandOptions{.width = 1024 * s, .height = 768 * s, .scale = s});
    } catch (const WaylandUnavailable& e) {
      GTEST_SKIP() << "no Wayland desktop to test on: " << e.what();
    }
    log_ = session_->RuntimeDir().string() + ".probe";
    probe_ = std::make_unique<Program>(session_->LaunchOf(WAYLAND_PROBE, {"probe", "200", "100"}, {}, log_));
    window_ = session_->WaitForWindow("probe");
    ASSERT_TRUE(window_) << "the probe's window did not show";
    user_ = std::make_unique<WaylandInput>(*session_);
  }
  void TearDown() override {
    user_.reset();
    probe_.reset();
    std::filesystem::remove(log_);
  }

  // Whether the probe has written the line (after whatever it wrote before).
  bool Heard(const std::string& line) {
    return WaitUntil([&] { return ("\n" + ReadFile(log_)).find("\n" + line + "\n") != std::string::npos; }, 5s);
  }

  std::unique_ptr<WaylandSession> session_;
  std::filesystem::path log_;
  std::unique_ptr<Program> probe_;
  std::optional<WaylandWindow> window_;
  std::unique_ptr<WaylandInput> user_;
};

TEST_P(WaylandInputTest, PointerLandsAtTheWindowsLogicalPixel) {
  EXPECT_EQ(window_->content.w, 200);
  EXPECT_EQ(window_->content.h, 100);
  user_->MovePointer(window_->content.x + 10, window_->content.y + 20);
  EXPECT_TRUE(Heard("enter 10 20")) << ReadFile(log_);
  user_->MovePointer(window_->content.x + 199, window_->content.y + 99);
  EXPECT_TRUE(Heard("motion 199 99")) << ReadFile(log_);
  user_->Click();
  EXPECT_TRUE(Heard("button 272 pressed")) << ReadFile(log_);  // BTN_LEFT
  EXPECT_TRUE(Heard("button 272 released")) << ReadFile(log_);
  user_->MovePointer(window_->content.x + 200, window_->content.y + 50);
  EXPECT_TRUE(Heard("leave")) << ReadFile(log_);
}

TEST_P(WaylandInputTest, KeysArriveWithTheirModifiers) {
  ASSERT_TRUE(Heard("focus in")) << "sway gives a new window the keyboard";
  user_->Type("Shift+Tab");
  EXPECT_TRUE(Heard("key 42 pressed\nmodifiers 1\nkey 15 pressed\nkey 15 released\nkey 42 released\nmodifiers 0"))
      << ReadFile(log_);
  for (const auto& [name, code] : {std::pair{"space", 57}, {"Return", 28}, {"Tab", 15}}) {
    user_->Type(name);
    EXPECT_TRUE(Heard("key " + std::to_string(code) + " released")) << name << "\n" << ReadFile(log_);
  }
  EXPECT_THROW(user_->Type("NoSuchKey"), std::runtime_error);
}

TEST_P(WaylandInputTest, AltF4AsksTheFocusedWindowToClose) {
  ASSERT_TRUE(Heard("focus in"));
  user_->Type("Alt+F4");
  EXPECT_TRUE(Heard("close")) << ReadFile(log_);
  EXPECT_EQ(probe_->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandInputTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) { return "Scale" + std::to_string(p.param); });

}  // namespace
}  // namespace e2e
