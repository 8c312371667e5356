// The one entry point of the Wayland module (forms/wayland/entry.cpp), as the program opens it.
#pragma once

namespace forms::linux_desktop {

// Connects to the compositor, runs programMain on the Wayland backend and returns the exit
// status: 1 when there is no compositor (one line says so), 128 + the signal after SIGTERM or
// SIGINT.
using WaylandMain = int (*)(const char* title, int (*programMain)());
inline constexpr const char* kWaylandMainSymbol = "forms_wayland_main";

}  // namespace forms::linux_desktop
