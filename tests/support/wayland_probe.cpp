// A Wayland client that only listens: one window of a plain colour (xdg-shell, one wl_shm
// buffer) that writes each pointer and keyboard event it gets on its standard output, a line
// each, so that the tests can see what the input driver makes arrive:
//
//   enter X Y | motion X Y | button BUTTON pressed|released | key CODE pressed|released
//   modifiers DEPRESSED | focus in | focus out | close
//
//   wayland_probe TITLE WIDTH HEIGHT   (it ends with 0 when the compositor asks it to close)
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

// The state the listeners share, passed to them as their data pointer. The interface pointers stay
// null until the registry or the seat announces them.
struct Probe {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* shell = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  // Set by ToplevelClose. It ends the loop in main and makes the exit status 0.
  bool closed = false;
};

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  // Standard output to a pipe is buffered in blocks, so without the flush a test would not see an
  // event until much later.
  std::fflush(stdout);
}

// Serves buttons and keys alike, as both protocols use 0 for released and 1 for pressed.
const char* Pressed(uint32_t state) { return state ? "pressed" : "released"; }

// The position is relative to the window's surface, not to the desktop. wl_fixed_t counts in
// 1/256, and the conversion drops the fraction: 38528 is 150.5 and prints as 150.
void PointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
  Say("enter %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { Say("leave"); }
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  Say("motion %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  Say("button %u %s", button, Pressed(state));
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The null entries are events of later wl_pointer versions. libwayland aborts on an event whose
// handler is null, so binding the seat at a higher version needs handlers here first.
const wl_pointer_listener kPointer{PointerEnter, PointerLeave, PointerMotion, PointerButton, PointerAxis,
                                   nullptr,      nullptr,      nullptr,       nullptr,      nullptr};

// The descriptor belongs to the client once it arrives, so it is closed even though the keymap
// goes unread: keys are reported by code, not by symbol.
void KeyMap(void*, wl_keyboard*, uint32_t, int fd, uint32_t) { close(fd); }
void KeyEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("focus in"); }
void KeyLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Say("focus out"); }
// The code is the evdev one, without the offset of 8 that xkb adds: Tab is 23 to xkb and prints as
// "key 15 pressed".
void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  Say("key %u %s", key, Pressed(state));
}
// A bit mask of the modifiers held down, Shift being bit 0, so holding Shift alone prints
// "modifiers 1". Latched and locked modifiers and the layout are left out.
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t, uint32_t, uint32_t) {
  Say("modifiers %u", depressed);
}
void Repeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboard{KeyMap, KeyEnter, KeyLeave, Key, Modifiers, Repeat};

// The compositor sends this again when the seat's devices change, for instance when a virtual
// keyboard appears on a headless desktop. The null checks keep a repeat from creating a second
// object, which would print each event twice.
void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
  auto* p = static_cast<Probe*>(data);
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && !p->pointer) {
    p->pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(p->pointer, &kPointer, p);
  }
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !p->keyboard) {
    p->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(p->keyboard, &kKeyboard, p);
  }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat{Capabilities, SeatName};

// A client that leaves pings unanswered may be treated as hung by the compositor.
void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShell{Ping};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* p = static_cast<Probe*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    p->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    p->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !p->seat) {
    // Version 1: only the events listened to here are sent.
    p->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    // The listener is added before control returns to the dispatcher, so the seat's first
    // capabilities event is not lost.
    wl_seat_add_listener(p->seat, &kSeat, p);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    p->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(p->shell, &kShell, p);
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

// xdg-shell wants the first configure acknowledged before a buffer is committed; main relies on
// this handler for that.
void SurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) { xdg_surface_ack_configure(surface, serial); }
const xdg_surface_listener kSurface{SurfaceConfigure};
// The suggested size is ignored, because the buffer has one fixed size and main sets equal minimum
// and maximum sizes.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void* data, xdg_toplevel*) {
  Say("close");
  static_cast<Probe*>(data)->closed = true;
}
const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, nullptr, nullptr};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const int width = std::stoi(argv[2]), height = std::stoi(argv[3]);
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot connect to the Wayland display\n", argv[0]);
    return 1;
  }
  Probe p;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &p);
  // By the time this returns, the globals present at connection have been through Global, so a
  // pointer still null means the interface is not offered.
  wl_display_roundtrip(display);
  if (!p.compositor || !p.shm || !p.shell) {
    std::fprintf(stderr, "%s: the compositor lacks wl_shm or xdg-shell\n", argv[0]);
    return 1;
  }
  wl_surface* surface = wl_compositor_create_surface(p.compositor);
  xdg_surface* role = xdg_wm_base_get_xdg_surface(p.shell, surface);
  xdg_surface_add_listener(role, &kSurface, &p);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(role);
  xdg_toplevel_add_listener(toplevel, &kToplevel, &p);
  xdg_toplevel_set_title(toplevel, argv[1]);
  xdg_toplevel_set_app_id(toplevel, "wayland_probe");
  xdg_toplevel_set_min_size(toplevel, width, height);
  xdg_toplevel_set_max_size(toplevel, width, height);
  // This commit has no buffer on purpose: it asks for the first configure, which the roundtrip
  // below delivers to SurfaceConfigure. Attaching a buffer earlier is a protocol error.
  wl_surface_commit(surface);
  wl_display_roundtrip(display);

  // Four bytes a pixel and no padding: a window of 200 by 100 has a stride of 800 and a size of
  // 80000 bytes.
  const int stride = width * 4, size = stride * height;
  const int fd = memfd_create("probe", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return 1;
  auto* pixels =
      static_cast<uint32_t*>(mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  // XRGB8888 ignores the top byte, so the window is opaque whatever that byte holds.
  for (int i = 0; i < width * height; ++i) pixels[i] = 0xff336699;
  wl_shm_pool* pool = wl_shm_create_pool(p.shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, width, height);
  wl_surface_commit(surface);
  // The handlers do the work during dispatch, which blocks until events come and returns -1 once
  // the connection fails.
  while (!p.closed && wl_display_dispatch(display) >= 0) {
  }
  wl_display_disconnect(display);
  // Tells a requested close from a lost connection.
  return p.closed ? 0 : 1;
}
