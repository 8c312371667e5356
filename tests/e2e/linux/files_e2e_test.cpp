// The desktop programs write no file while they run: each goes through a scripted session under
// strace, with HOME an empty folder, and every call that could create, change or remove a file
// is looked at. FLTK writes its preferences file the first time anything asks Fl::option (under
// /etc when run as root, else ~/.fltk), which the backend must never do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "scenarios.h"
#include "strace_writes.h"
#include "x_session.h"

namespace e2e {
namespace {

TEST(StraceLog, FindsWritesAndLeavesReadsAndDevicesAlone) {
  const std::string log =
      "7 openat(AT_FDCWD, \"/usr/share/fonts/a.ttf\", O_RDONLY|O_CLOEXEC) = 3\n"
      "7 openat(AT_FDCWD, \"/dev/shm/x\", O_RDWR|O_CREAT, 0600) = 4\n"
      "7 openat(AT_FDCWD, \"/root/.fltk/fltk.org/fltk.prefs\", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 4\n"
      "7 mkdir(\"/tmp/h/.fltk\", 0700) = 0\n"
      "7 unlinkat(AT_FDCWD, \"/tmp/x\", 0) = -1 ENOENT (No such file or directory)\n"
      "7 open(\"/etc/passwd\", O_RDONLY) = 5\n"
      "7 +++ exited with 0 +++\n";
  using ::testing::HasSubstr;
  EXPECT_THAT(Writes(log),
              ::testing::ElementsAre(HasSubstr("fltk.prefs"), HasSubstr("mkdir"), HasSubstr("unlinkat")));
}

class NoFileWritten : public ::testing::TestWithParam<Subject> {};

TEST_P(NoFileWritten, ThroughAScriptedSession) {
  const Subject& s = GetParam();
  TempDir dir;
  const auto home = dir.Path() / "home";
  std::filesystem::create_directory(home);
  const auto trace = dir.Path() / "strace.log";
  const auto output = dir.Path() / "output";
  Session session;
  Program program({{"strace", "-f", "-qq", "-e", kStraceWriteCalls, "-o", trace.string(), s.path},
                   {"DISPLAY=" + session.DisplayName(), "HOME=" + home.string()},
                   output,
                   {}});
  const auto w = session.WaitForWindow(s.play.windowTitle, 60s);
  ASSERT_TRUE(w) << ReadFile(output);
  s.play.run(session, *w, 60s);
  ASSERT_EQ(program.WaitExit(60s), 0) << ReadFile(output);

  const std::string log = ReadFile(trace);
  ASSERT_THAT(log, ::testing::HasSubstr("openat(")) << "strace recorded nothing";
  EXPECT_THAT(Writes(log), ::testing::IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "something was created in HOME";
}

INSTANTIATE_TEST_SUITE_P(Programs, NoFileWritten, ::testing::ValuesIn(EveryProgram(TUMBRIK, LORVANE, ERROR_REPORT)),
                         NameOfPlay());

}  // namespace
}  // namespace e2e
