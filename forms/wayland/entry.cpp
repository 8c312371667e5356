// The module's entry point: the program calls it when it runs on Wayland (linux/desktop_choice.h).
#include "core/application.h"
#include "desktop.h"
#include "linux/wayland_module.h"
#include "process.h"

extern "C" __attribute__((visibility("default"))) int forms_wayland_main(const char* title, int (*programMain)()) {
  static_assert(std::is_same_v<decltype(&forms_wayland_main), forms::linux_desktop::WaylandMain>);
  wl_display* display = forms::wayland::Connect(title);
  if (!display) return 1;
  int code = 0, signal = 0;
  {
    forms::wayland::Desktop desktop(title, display);
    code = forms::Start(desktop, title, programMain);
    // Closed on SIGTERM or SIGINT: the windows are gone, and the status tells why.
    signal = desktop.CaughtSignal();
  }
  wl_display_disconnect(display);
  return signal ? 128 + signal : code;
}
