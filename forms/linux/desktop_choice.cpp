/*
 * Picks the desktop from the environment and, for Wayland, loads the backend module and runs the
 * program in it. ChooseDesktop is handed its socket test as a function, so the decision itself
 * opens nothing; SocketListening has the signature it takes. RunOnWayland returns an empty value
 * only when the module could not be used, so a program that ran and failed can be told from one
 * that never started.
 */
#include "desktop_choice.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "beside_program.h"
#include "wayland_module.h"

namespace forms::linux_desktop {

Environment ReadEnvironment() {
  return {std::getenv("FORMS_BACKEND"), std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"),
          std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY")};
}

bool WaylandModuleRequired(const Environment& env) {
  const bool forced = env.formsBackend && *env.formsBackend;
  return forced || !env.display || !*env.display;
}

std::string CompositorSocket(const Environment& env) {
  const std::string name = env.waylandDisplay && *env.waylandDisplay ? env.waylandDisplay : "wayland-0";
  if (name.front() == '/') return name;
  if (!env.runtimeDir || !*env.runtimeDir) return {};
  return std::string(env.runtimeDir) + "/" + name;
}

// An empty variable counts as unset. A forced name is matched exactly, so "X11" in capitals yields
// the empty value, and a forced backend is returned without looking for a compositor.
std::optional<Desktop> ChooseDesktop(const Environment& env, bool (*listening)(const std::string& socket)) {
  if (env.formsBackend && *env.formsBackend) {
    const std::string_view forced(env.formsBackend);
    if (forced == "x11") return Desktop::X11;
    if (forced == "wayland") return Desktop::Wayland;
    return std::nullopt;
  }
  if (env.waylandSocket && *env.waylandSocket) return Desktop::Wayland;
  const std::string socket = CompositorSocket(env);
  return !socket.empty() && listening(socket) ? Desktop::Wayland : Desktop::X11;
}

bool SocketListening(const std::string& path) {
  sockaddr_un address{};
  // The terminating zero must fit too: Linux has 108 bytes here, so a path of 107 characters is
  // the longest accepted.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket file whose server has ended refuses the connection and counts as not listening.
  const bool listening = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listening;
}

std::optional<int> RunOnWayland(const std::string& title, int (*programMain)(), bool required) {
  const std::string path = BesideProgram(FORMS_WAYLAND_MODULE);
  // The module takes the layer's functions from the program (exported for it: CMakeLists.txt).
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto run = module ? reinterpret_cast<WaylandMain>(dlsym(module, kWaylandMainSymbol)) : nullptr;
  if (!run) {
    if (required) {
      // Read before the dlclose below, which may replace the pending error text.
      const char* why = dlerror();
      std::fprintf(stderr, "%s: cannot load the Wayland backend (%s); install the package whole, or set "
                   "FORMS_BACKEND=x11 to use the X display\n",
                   title.c_str(), why ? why : path.c_str());
    }
    if (module) dlclose(module);
    return std::nullopt;
  }
  // The module stays loaded: the process ends with it.
  return run(title.c_str(), programMain);
}

}  // namespace forms::linux_desktop
