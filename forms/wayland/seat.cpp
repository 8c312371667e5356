/*
 * Turns the compositor's pointer and keyboard events into calls on the SurfaceClient they are
 * meant for. The listener tables get the Seat as their data and keep the surface named by an enter
 * event, because motion, button and key events name none. Target then finds the client and holds
 * back all but the modal one while a box is up. Keys pass through the xkb state, so they are
 * dropped until Keymap has built one, and a held key is repeated by a timer that the desktop's
 * loop watches.
 */
#include "seat.h"

#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "desktop.h"
#include "input.h"

namespace forms::wayland {

namespace {
constexpr std::uint32_t kEvdevToXkb = 8;  // xkb key codes are the kernel's plus 8
}  // namespace

const wl_seat_listener Seat::kSeatListener = {
    .capabilities = [](void* self, wl_seat*, std::uint32_t caps) { static_cast<Seat*>(self)->Capabilities(caps); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener Seat::kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<Seat*>(data);
          // The surface is kept rather than its client: Target decides at each event, so a modal
          // box opening or closing takes effect without a new enter.
          self->pointerSurface_ = surface;
          // A client has to set the cursor after each enter, and the request is honoured only with
          // that enter's serial.
          self->SetCursor(serial);
          if (SurfaceClient* client = self->Target(surface)) client->PointerEntered(x, y);
        },
    .leave =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
          auto* self = static_cast<Seat*>(data);
          // The surface may be null here if it was already destroyed on this side; Target accepts
          // that.
          if (SurfaceClient* client = self->Target(surface)) client->PointerLeft();
          self->pointerSurface_ = nullptr;
        },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<Seat*>(data);
          if (SurfaceClient* client = self->Target(self->pointerSurface_)) client->PointerMoved(x, y);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
          auto* self = static_cast<Seat*>(data);
          const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
          const TShiftState bit = MouseButtonBit(button);
          if (pressed) {
            // Updated before the client is called and even if Target withholds it, so Shift stays
            // in step with the real buttons. A side button's bit is 0 and changes nothing.
            self->buttons_ |= bit;
            self->pressSerial_ = serial;
          } else {
            self->buttons_ &= ~bit;
          }
          if (SurfaceClient* client = self->Target(self->pointerSurface_)) client->PointerButton(serial, button, pressed);
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = nullptr,  // version 8: the seat is bound at 5
};

const wl_keyboard_listener Seat::kKeyboardListener = {
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
          if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            // Each keymap event hands over a descriptor that the receiver must close: Keymap does
            // so itself, and the other branch covers formats it cannot read.
            static_cast<Seat*>(data)->Keymap(fd, size);
          } else {
            close(fd);
          }
        },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
          auto* self = static_cast<Seat*>(data);
          self->keyboardSurface_ = surface;
          if (SurfaceClient* client = self->Target(surface)) client->KeyboardEntered();
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
          auto* self = static_cast<Seat*>(data);
          // The key's release will go to another surface, so without this the timer would run on
          // after the focus has gone.
          self->StopRepeat();
          self->keyboardSurface_ = nullptr;
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          static_cast<Seat*>(data)->KeyEvent(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          auto* self = static_cast<Seat*>(data);
          // The compositor sends the layout already resolved, so it goes in as the locked layout
          // and the other two are 0.
          if (self->state_) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
        },
    .repeat_info =
        [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
          auto* self = static_cast<Seat*>(data);
          // The rate is in repeats per second, with 0 for no repeating, and the delay in
          // milliseconds.
          self->repeatRate_ = rate;
          self->repeatDelay_ = delay;
        },
};

Seat::Seat(Desktop& desk, wl_seat* seat) : desk_(desk), seat_(seat) {
  wl_seat_add_listener(seat_, &kSeatListener, this);
  // The held key's repeats come from a timer of the loop's, armed only while a key is down.
  repeatFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  // The handler captures this, so the destructor must unwatch it. Without a timer, keys still work
  // but do not repeat.
  if (repeatFd_ >= 0) desk_.Watch(repeatFd_, [this] { Repeat(); });
}

Seat::~Seat() {
  if (repeatFd_ >= 0) {
    // Unwatched before closing, since the descriptor's number can be reused once closed.
    desk_.Unwatch(repeatFd_);
    close(repeatFd_);
  }
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
  if (cursorSurface_) wl_surface_destroy(cursorSurface_);
  if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
  if (pointer_) wl_pointer_release(pointer_);
  if (keyboard_) wl_keyboard_release(keyboard_);
  wl_seat_release(seat_);
}

SurfaceClient* Seat::Target(wl_surface* surface) const {
  SurfaceClient* client = surface ? desk_.ClientOf(surface) : nullptr;
  // This also turns away a surface with no client while a box is up.
  if (desk_.Modal() && client != desk_.ModalClient()) return nullptr;
  return client;
}

void Seat::Forget(wl_surface* surface) {
  // Later events would otherwise look up a surface that is no longer there.
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
  if (keyboardSurface_ == surface) {
    keyboardSurface_ = nullptr;
    StopRepeat();
  }
}

void Seat::Capabilities(std::uint32_t caps) {
  // The event may come again as devices are plugged in or removed; comparing with the objects held
  // makes a repeated report harmless.
  const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER, keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    pointerSurface_ = nullptr;
  }
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    keyboardSurface_ = nullptr;
    StopRepeat();
  }
}

void Seat::SetCursor(std::uint32_t serial) {
  // The arrow of the desktop's cursor theme (XCURSOR_THEME and XCURSOR_SIZE, as other clients
  // read them), loaded when the pointer first comes in.
  if (!cursorTheme_) {
    const char* theme = std::getenv("XCURSOR_THEME");
    const char* size = std::getenv("XCURSOR_SIZE");
    // A size of "32" gives 32; an unset, zero or unreadable one gives 24.
    const int pixels = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
    cursorTheme_ = wl_cursor_theme_load(theme, pixels, desk_.Shm());
    // If loading fails, cursorTheme_ stays null and the next enter tries again.
    if (cursorTheme_) cursorSurface_ = wl_compositor_create_surface(desk_.Compositor());
  }
  wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
  if (!cursor) cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "default") : nullptr;
  if (!cursor || cursor->image_count == 0 || !cursorSurface_) return;
  // Only the first image is shown, so an animated cursor stands still.
  wl_cursor_image* image = cursor->images[0];
  // The buffer belongs to the cursor theme and must not be destroyed here.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  wl_pointer_set_cursor(pointer_, serial, cursorSurface_, static_cast<std::int32_t>(image->hotspot_x),
                        static_cast<std::int32_t>(image->hotspot_y));
  wl_surface_attach(cursorSurface_, buffer, 0, 0);
  wl_surface_damage(cursorSurface_, 0, 0, static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursorSurface_);
}

void Seat::Keymap(int fd, std::uint32_t size) {
  // The mapping outlives the descriptor, which can therefore be closed at once on both paths.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap =
      xkb_ ? xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                        XKB_KEYMAP_COMPILE_NO_FLAGS)
           : nullptr;
  munmap(text, size);
  // A keymap that does not compile leaves the previous one and its state in use.
  if (!keymap) return;
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = xkb_state_new(keymap_);
}

TShiftState Seat::Shift() const {
  TShiftState out = buttons_;
  if (state_) {
    // Compared with 0 because the call returns -1 for a modifier the keymap does not have.
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) out |= ssShift;
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) out |= ssAlt;
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) out |= ssCtrl;
  }
  return out;
}

void Seat::KeyEvent(std::uint32_t key, bool pressed) {
  if (!state_) return;
  // The kernel's code 30, for example, is looked up as 38.
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, key + kEvdevToXkb);
  // Keys the keymap marks as not repeating, usually the modifiers, leave the timer alone, so
  // pressing Shift does not stop a held letter. A newer repeating key takes the timer over, and
  // releasing the older one then changes nothing.
  if (pressed && xkb_keymap_key_repeats(keymap_, key + kEvdevToXkb) && repeatRate_ > 0 && repeatFd_ >= 0) {
    repeatKey_ = key;
    itimerspec at{};
    // A delay of 600 gives 0 s and 600000000 ns; a rate of 25 gives an interval of 40000000 ns.
    at.it_value.tv_sec = repeatDelay_ / 1000;
    at.it_value.tv_nsec = static_cast<long>(repeatDelay_ % 1000) * 1000000;
    at.it_interval.tv_nsec = 1000000000L / repeatRate_;
    // At rate 1 the division gives 1000000000 ns, which timerfd_settime rejects: nanoseconds must
    // stay below one second.
    if (repeatRate_ == 1) at.it_interval = {1, 0};
    timerfd_settime(repeatFd_, 0, &at, nullptr);
  } else if (!pressed && key == repeatKey_) {
    StopRepeat();
  }
  // Called after the timer is armed, so that if the client's handler leads to Forget, its
  // StopRepeat has the last word.
  if (SurfaceClient* client = Target(keyboardSurface_)) client->Keyboard(sym, pressed, false);
}

void Seat::Repeat() {
  std::uint64_t expirations = 0;
  // The read clears the timer's count; several expirations missed while the loop was busy become
  // one repeat, not a burst.
  if (read(repeatFd_, &expirations, sizeof expirations) != sizeof expirations || !repeatKey_ || !state_) return;
  // Looked up afresh each time, so a modifier changed during the hold changes the symbol.
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, repeatKey_ + kEvdevToXkb);
  // A held key repeats as presses alone, as on X11: Space clicks only on its release.
  if (SurfaceClient* client = Target(keyboardSurface_)) client->Keyboard(sym, true, true);
}

void Seat::StopRepeat() {
  // 0 stands for no key, which Repeat checks.
  repeatKey_ = 0;
  if (repeatFd_ < 0) return;
  // An all-zero setting disarms the timer.
  const itimerspec off{};
  timerfd_settime(repeatFd_, 0, &off, nullptr);
}

}  // namespace forms::wayland
