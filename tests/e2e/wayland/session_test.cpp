// The Wayland desktop the other tests stand on: sway comes up headless at the size and scale
// asked for, as an unprivileged user in a runtime folder only that user may enter, and goes
// away with everything it made.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "wayland_session.h"

namespace e2e {
namespace {

#define SKIP_WITHOUT_SWAY(statement)                        \
  try {                                                     \
    statement;                                              \
  } catch (const WaylandUnavailable& e) {                   \
    GTEST_SKIP() << "no Wayland desktop to test on: " << e.what(); \
  }

TEST(WaylandSession, ComesUpAsAnUnprivilegedUserAndGoesAwayWhole) {
  std::unique_ptr<WaylandSession> session;
  SKIP_WITHOUT_SWAY(session = std::make_unique<WaylandSession>());
  EXPECT_EQ(session->OutputRect(), (Rect{0, 0, 1024, 768}));
  struct stat dir {};
  ASSERT_EQ(stat(session->RuntimeDir().c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  const passwd* user = getpwnam(session->User().c_str());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(user->pw_uid, 0u) << "sway refuses root";
  EXPECT_EQ(dir.st_uid, user->pw_uid);
  struct stat process {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(session->CompositorPid())).c_str(), &process), 0);
  EXPECT_EQ(process.st_uid, user->pw_uid);
  EXPECT_TRUE(std::filesystem::exists(session->RuntimeDir() / session->SocketName()));

  const pid_t sway = session->CompositorPid();
  const std::filesystem::path folder = session->RuntimeDir();
  session.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_NE(kill(sway, 0), 0) << "sway outlived its session";
}

// KWin as the desktop: itself the compositor's process (nothing between that could outlive it),
// run as the unprivileged user, and gone with its folder at the end.
TEST(WaylandSession, KWinComesUpAsTheUserAndGoesAwayWhole) {
  std::unique_ptr<WaylandSession> session;
  SKIP_WITHOUT_SWAY(session = std::make_unique<WaylandSession>(
                        WaylandOptions{.width = 1200, .height = 900, .kwin = true, .kwinScale = 180}));
  const pid_t kwin = session->CompositorPid();
  EXPECT_NE(ReadFile("/proc/" + std::to_string(kwin) + "/cmdline").find("kwin_wayland"), std::string::npos);
  struct stat process {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(kwin)).c_str(), &process), 0);
  EXPECT_EQ(process.st_uid, getpwnam(session->User().c_str())->pw_uid);
  EXPECT_NE(process.st_uid, 0u);
  const std::filesystem::path folder = session->RuntimeDir();
  EXPECT_TRUE(std::filesystem::exists(folder / session->SocketName()));
  session.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_NE(kill(kwin, 0), 0) << "KWin outlived its session";
}

TEST(WaylandSession, ScaleDividesTheOutputIntoLogicalPixels) {
  std::unique_ptr<WaylandSession> session;
  SKIP_WITHOUT_SWAY(session =
                        std::make_unique<WaylandSession>(WaylandOptions{.width = 1280, .height = 960, .scale = 2}));
  EXPECT_EQ(session->OutputRect(), (Rect{0, 0, 640, 480}));
  // grim takes the output's own pixels: two for each logical one.
  const Picture p = session->Capture({10, 20, 100, 50});
  EXPECT_EQ(p.Area(), (Rect{20, 40, 200, 100}));
}

TEST(WaylandSession, ProgramsRunAsTheSessionsUserWithItsDisplay) {
  std::unique_ptr<WaylandSession> session;
  SKIP_WITHOUT_SWAY(session = std::make_unique<WaylandSession>());
  const std::filesystem::path out = session->RuntimeDir().string() + ".out";
  Program env(session->LaunchOf("/usr/bin/env", {}, {"FORMS_PROBE=1"}, out));
  ASSERT_EQ(env.WaitExit(), 0);
  const std::string text = ReadFile(out);
  std::filesystem::remove(out);
  EXPECT_NE(text.find("WAYLAND_DISPLAY=" + session->SocketName() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("XDG_RUNTIME_DIR=" + session->RuntimeDir().string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("FORMS_PROBE=1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\nDISPLAY="), std::string::npos) << text;
  Program id(session->LaunchOf("/bin/sh", {"-c", "test \"$(id -un)\" = " + session->User()}));
  EXPECT_EQ(id.WaitExit(), 0);
}

// A build tree in a folder closed to others (a clone in root's home, a 0700 temporary folder):
// the session lets its user reach the program, and nothing else is opened to anybody.
TEST(WaylandSession, ReachesAProgramInAFolderClosedToOthers) {
  if (geteuid() != 0) GTEST_SKIP() << "only root runs the programs as another user";
  std::unique_ptr<WaylandSession> session;
  SKIP_WITHOUT_SWAY(session = std::make_unique<WaylandSession>());
  TempDir tree;  // mode 0700
  // A program that opens its own file (a script) and a module beside it, as the programs do.
  std::filesystem::create_directories(tree.Path() / "bin");
  std::filesystem::create_directories(tree.Path() / "lib" / "forms");
  std::ofstream(tree.Path() / "lib" / "forms" / "module.so") << "module\n";
  std::ofstream(tree.Path() / "bin" / "program") << "#!/bin/sh\nexec cat \"${0%/bin/*}/lib/forms/module.so\"\n";
  for (const char* closed : {"bin", "lib", "lib/forms"})
    std::filesystem::permissions(tree.Path() / closed, std::filesystem::perms::owner_all);
  std::filesystem::permissions(tree.Path() / "bin" / "program", std::filesystem::perms::owner_all);
  std::filesystem::permissions(tree.Path() / "lib" / "forms" / "module.so", std::filesystem::perms::owner_read);
  const std::filesystem::path out = session->RuntimeDir().string() + ".out";
  Program program(session->LaunchOf(tree.Path() / "bin" / "program", {}, {}, out));
  EXPECT_EQ(program.WaitExit(), 0);
  EXPECT_EQ(ReadFile(out), "module\n");
  std::filesystem::remove(out);
  struct stat dir {};
  ASSERT_EQ(stat(tree.Path().c_str(), &dir), 0);
  // (With an ACL entry the group bits show the entry's mask; the others' stay shut.)
  EXPECT_EQ(dir.st_mode & 07, 0u) << "the folder was opened to everybody";
}

}  // namespace
}  // namespace e2e
