// Which desktop a program on Linux runs on: natively on the Wayland compositor that
// WAYLAND_DISPLAY names (wayland-0 when unset) when one listens there, else on the X display.
// FORMS_BACKEND=x11 or FORMS_BACKEND=wayland forces one. The Wayland backend is a module
// (wayland.so, beside the accessibility module) opened only when chosen: a program on X11 loads
// none of the Wayland libraries.
#pragma once

#include <optional>
#include <string>

namespace forms::linux_desktop {

enum class Desktop { X11, Wayland };

struct Environment {
  const char* formsBackend = nullptr;    // FORMS_BACKEND
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* waylandSocket = nullptr;   // WAYLAND_SOCKET: a connection handed over by the starter
  const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR
};
Environment ReadEnvironment();

// The compositor's socket, as libwayland finds it: WAYLAND_DISPLAY when it is a path, else that
// name (wayland-0 when unset or empty) in XDG_RUNTIME_DIR; empty when there is no runtime folder
// to look in.
std::string CompositorSocket(const Environment& env);

// The choice: forced by FORMS_BACKEND, else Wayland when a connection was handed over or
// listening(socket) says a compositor accepts connections there. Empty for a FORMS_BACKEND that
// names neither (the caller says so).
std::optional<Desktop> ChooseDesktop(const Environment& env, bool (*listening)(const std::string& socket));

// Whether something accepts connections on the Unix socket at path (connected, then closed).
bool SocketListening(const std::string& path);

// Runs the program on Wayland through the module. Empty when the module cannot be opened (it
// is not installed, or a library it needs is missing); then, if required, one line says why.
std::optional<int> RunOnWayland(const std::string& title, int (*programMain)(), bool required);

}  // namespace forms::linux_desktop
