// The user's hands on a headless Wayland desktop: a client of its own that asks the compositor
// for a virtual pointer (zwlr_virtual_pointer_v1) and a virtual keyboard
// (zwp_virtual_keyboard_v1, with a US keymap it uploads), or where those are missing (KWin) for
// KWin's fake input (org_kde_kwin_fake_input 4, whose keys KWin reads with its own keymap, US
// too), then reads one command a line on its
// standard input and answers each with a line once the compositor has taken it in
// ("ok", or "error: ..."):
//
//   move X Y         pointer to (X, Y) in logical pixels of the desktop (WIDTH x HEIGHT)
//   press | release  the left button
//   key NAMES        presses and releases a key, holding the others: "Tab", "Shift+Tab",
//                    "Alt+F4" (names as xkbcommon knows key symbols)
//   keydown NAME | keyup NAME
//
//   wayland_input_driver WIDTH HEIGHT   (WAYLAND_DISPLAY as for any client)
// The tests run it through wayland_input.h; a person may type at it.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  org_kde_kwin_fake_input* fake = nullptr;  // version 4: absolute motion and keys
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    g->fake = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

uint32_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The keys, through the virtual keyboard (given the keymap) or KWin's fake input (which sends the
// codes through KWin's own keymap: only the codes are worked out here).
class Keyboard {
 public:
  Keyboard(zwp_virtual_keyboard_v1* keyboard, org_kde_kwin_fake_input* fake) : keyboard_(keyboard), fake_(fake) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap_) throw std::runtime_error("xkbcommon cannot compile a US keymap (xkb-data installed?)");
    state_ = xkb_state_new(keymap_);
    if (!keyboard_) return;
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
      throw std::runtime_error("cannot pass the keymap");
    std::free(text);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    close(fd);
  }

  // The evdev code of the key that gives `name` at its first level; 0 when none does.
  uint32_t CodeOf(const std::string& name) const {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol) return 0;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap_); k <= xkb_keymap_max_keycode(keymap_); ++k) {
      const xkb_keysym_t* syms = nullptr;
      const int n = xkb_keymap_key_get_syms_by_level(keymap_, k, 0, 0, &syms);
      for (int i = 0; i < n; ++i) {
        if (syms[i] == wanted) return k - 8;
      }
    }
    return 0;
  }

  void Key(uint32_t code, bool down) {
    if (!keyboard_) {
      org_kde_kwin_fake_input_keyboard_key(fake_, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
      return;
    }
    zwp_virtual_keyboard_v1_key(keyboard_, Now(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state_, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
  }

 private:
  zwp_virtual_keyboard_v1* keyboard_;
  org_kde_kwin_fake_input* fake_;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT (the desktop in logical pixels)\n", argv[0]);
    return 2;
  }
  const uint32_t width = static_cast<uint32_t>(std::stoul(argv[1]));
  const uint32_t height = static_cast<uint32_t>(std::stoul(argv[2]));
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot connect to the Wayland display\n", argv[0]);
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &g);
  wl_display_roundtrip(display);
  // KWin's fake input only where the virtual devices are missing.
  const bool virtualDevices = g.pointers && g.keyboards;
  if (!g.seat || (!virtualDevices && !g.fake)) {
    std::fprintf(stderr, "%s: the compositor offers no %s\n", argv[0],
                 !g.seat ? "seat" : !g.pointers ? "virtual pointer" : "virtual keyboard");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      virtualDevices ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat) : nullptr;
  if (!virtualDevices) org_kde_kwin_fake_input_authenticate(g.fake, "forms end-to-end tests", "the tests' user");
  try {
    Keyboard keyboard(virtualDevices ? zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat)
                                     : nullptr,
                      g.fake);
    if (wl_display_roundtrip(display) < 0) throw std::runtime_error("the compositor refused the devices");
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      std::string verb, arg;
      in >> verb;
      std::string error;
      if (verb == "move") {
        long x = -1, y = -1;
        in >> x >> y;
        if (x < 0 || y < 0 || x > static_cast<long>(width) || y > static_cast<long>(height)) {
          error = "move: a point of the desktop, 0 to " + std::to_string(width) + " by 0 to " + std::to_string(height);
        } else if (!pointer) {
          org_kde_kwin_fake_input_pointer_motion_absolute(g.fake, wl_fixed_from_int(static_cast<int>(x)),
                                                          wl_fixed_from_int(static_cast<int>(y)));
        } else {
          zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                                  width, height);
          zwlr_virtual_pointer_v1_frame(pointer);
        }
      } else if (verb == "press" || verb == "release") {
        const uint32_t state = verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
        if (pointer) {
          zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, state);
          zwlr_virtual_pointer_v1_frame(pointer);
        } else {
          org_kde_kwin_fake_input_button(g.fake, BTN_LEFT, state);
        }
      } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
        in >> arg;
        std::vector<uint32_t> codes;
        for (const std::string& name : Split(arg, '+')) {
          // The modifiers' own names, as a person writes them.
          const std::string sym = name == "Shift" ? "Shift_L"
                                  : name == "Alt" ? "Alt_L"
                                  : name == "Ctrl" ? "Control_L"
                                                   : name;
          codes.push_back(keyboard.CodeOf(sym));
          if (codes.back() == 0) error = "no key gives " + name;
        }
        if (codes.empty()) error = verb + ": which key?";
        if (error.empty()) {
          if (verb != "keyup") {
            for (const uint32_t c : codes) keyboard.Key(c, true);
          }
          if (verb != "keydown") {
            for (auto c = codes.rbegin(); c != codes.rend(); ++c) keyboard.Key(*c, false);
          }
        }
      } else if (!verb.empty()) {
        error = "unknown command " + verb;
      }
      if (wl_display_roundtrip(display) < 0) {
        std::printf("error: the compositor went away\n");
        return 1;
      }
      std::printf("%s\n", error.empty() ? "ok" : ("error: " + error).c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  wl_display_disconnect(display);
  return 0;
}
