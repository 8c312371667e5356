// The programs write no file on Wayland either: each goes through its scripted session under
// strace, with HOME an empty folder of the desktop's user, and every call that could create,
// change or remove a file is looked at. The buffers the window is drawn into are shared memory
// made with memfd_create, which is no file of the file system.
#include <gmock/gmock.h>

#include "desktop.h"
#include "programs.h"
#include "strace_writes.h"

namespace e2e {
namespace {

class NoFileWritten : public WaylandDesktop, public ::testing::WithParamInterface<WaylandProgram> {};

TEST_P(NoFileWritten, ThroughAScriptedSession) {
  const WaylandProgram& s = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Programs, NoFileWritten, ::testing::ValuesIn(kWaylandPrograms),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
