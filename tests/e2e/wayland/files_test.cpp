// The programs write no file on Wayland either: each goes through its scripted session under
// strace, with HOME an empty folder of the desktop's user, and every call that could create,
// change or remove a file is looked at. The buffers the window is drawn into are shared memory
// made with memfd_create, which is no file of the file system.
#include <gmock/gmock.h>

#include "desktop.h"
#include "scenarios.h"
#include "strace_writes.h"

namespace e2e {
namespace {

struct Subject {
  const char* name;
  const char* path;
  const char* title;
  void (*play)(WindowUser& user, std::chrono::milliseconds patience);
};

void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

class NoFileWritten : public WaylandDesktop, public ::testing::WithParamInterface<Subject> {};

TEST_P(NoFileWritten, ThroughAScriptedSession) {
  const Subject& s = GetParam();
  StartDesktop();
  if (IsSkipped()) return;
  // Made by the test and handed to the desktop's user, who runs strace and the program.
  TempDir dir;
  const auto home = dir.Path() / "home";
  std::filesystem::create_directory(home);
  const auto trace = dir.Path() / "strace.log";
  session_->Run({"chown", "-R", session_->User(), dir.Path().string()});
  Start(s.path, s.title, {}, {"HOME=" + home.string()},
        {"strace", "-f", "-qq", "-e", kStraceWriteCalls, "-o", trace.string()});
  if (HasFatalFailure()) return;
  s.play(*user_, 60s);
  ASSERT_EQ(program_->WaitExit(60s), 0) << ReadFile(Output());

  const std::string log = ReadFile(trace);
  ASSERT_THAT(log, ::testing::HasSubstr("openat(")) << "strace recorded nothing";
  ASSERT_THAT(log, ::testing::HasSubstr("wayland.so")) << "the program did not go to its Wayland backend";
  EXPECT_THAT(Writes(log), ::testing::IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "something was created in HOME";
}

INSTANTIATE_TEST_SUITE_P(Programs, NoFileWritten,
                         ::testing::Values(Subject{"Tumbrik", TUMBRIK, "Form1", PlayTumbrik},
                                           Subject{"Lorvane_1", LORVANE, "MainForm", PlayLorvane}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
