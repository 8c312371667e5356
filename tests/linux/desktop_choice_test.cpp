// Which desktop a Linux program runs on, and where it looks for the compositor: no display needed.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "linux/desktop_choice.h"

using namespace forms::linux_desktop;

namespace {

TEST(CompositorSocket, FoundAsLibwaylandFindsIt) {
  struct Case {
    const char* display;
    const char* runtime;
    const char* socket;
  } cases[] = {
      {nullptr, "/run/user/1000", "/run/user/1000/wayland-0"},  // unset: the default
      {"", "/run/user/1000", "/run/user/1000/wayland-0"},
      {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
      {"/tmp/elsewhere/wl", nullptr, "/tmp/elsewhere/wl"},  // a path needs no runtime folder
      {"wayland-1", nullptr, ""},
      {"wayland-1", "", ""},
  };
  for (const Case& c : cases) {
    Environment env;
    env.waylandDisplay = c.display;
    env.runtimeDir = c.runtime;
    EXPECT_EQ(CompositorSocket(env), c.socket) << (c.display ? c.display : "(unset)");
  }
}

// What the choice asked the compositor's socket, and what it is answered.
std::string asked;
bool answer = false;
bool Listening(const std::string& socket) {
  asked = socket;
  return answer;
}

TEST(ChooseDesktop, WaylandWhereACompositorListensElseX11) {
  Environment env;
  env.runtimeDir = "/run/user/1000";
  answer = true;
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::Wayland);
  EXPECT_EQ(asked, "/run/user/1000/wayland-0");
  answer = false;
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::X11);  // a stale socket, say
  env.waylandSocket = "5";  // a connection handed over: nothing to look for
  asked.clear();
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::Wayland);
  EXPECT_TRUE(asked.empty());
  env.waylandSocket = nullptr;
  env.runtimeDir = nullptr;  // nowhere to look
  answer = true;
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::X11);
  EXPECT_TRUE(asked.empty());
}

TEST(ChooseDesktop, FormsBackendForcesOneOrIsRefused) {
  Environment env;
  env.runtimeDir = "/run/user/1000";
  answer = true;
  asked.clear();
  env.formsBackend = "x11";
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::X11);
  EXPECT_TRUE(asked.empty());  // forced: the compositor is not asked
  env.formsBackend = "wayland";
  answer = false;
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::Wayland);
  answer = true;
  for (const char* wrong : {"X11", "fltk", "wayland ", "xwayland"}) {
    env.formsBackend = wrong;
    EXPECT_EQ(ChooseDesktop(env, &Listening), std::nullopt) << wrong;
  }
  env.formsBackend = "";  // set but empty: as unset
  EXPECT_EQ(ChooseDesktop(env, &Listening), Desktop::Wayland);
}

TEST(SocketListening, OnlyASocketThatAcceptsCounts) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("choice-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "wayland-9").string();
  EXPECT_FALSE(SocketListening(path));  // none there
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(SocketListening(path));  // bound but not listening: what a dead compositor leaves
  ASSERT_EQ(listen(server, 1), 0);
  EXPECT_TRUE(SocketListening(path));
  close(server);
  EXPECT_FALSE(SocketListening(path));
  EXPECT_FALSE(SocketListening(std::string(200, 'x')));  // longer than a socket's path can be
  std::filesystem::remove_all(folder);
}

}  // namespace
