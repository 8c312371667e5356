// The seat: the pointer (with its shape from the cursor theme) and the keyboard (its keymap read
// with xkbcommon, held keys repeated at the compositor's rate), handed to the surface each is on.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "protocols.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct wl_cursor_theme;

namespace forms::wayland {

class Desktop;
class SurfaceClient;

class Seat {
 public:
  Seat(Desktop& desk, wl_seat* seat);
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  // The modifiers held and the mouse buttons down, as the layer's shift state.
  TShiftState Shift() const;
  // The last serial of a press on a surface, for moving or resizing it from there.
  std::uint32_t PressSerial() const { return pressSerial_; }
  wl_seat* Native() const { return seat_; }
  // A surface is going: nothing is handed to it any more.
  void Forget(wl_surface* surface);

 private:
  static const wl_seat_listener kSeatListener;
  static const wl_pointer_listener kPointerListener;
  static const wl_keyboard_listener kKeyboardListener;

  // The surface input goes to: none while a message box is up and it is not the box.
  SurfaceClient* Target(wl_surface* surface) const;
  void Capabilities(std::uint32_t caps);
  void SetCursor(std::uint32_t serial);
  void Keymap(int fd, std::uint32_t size);
  void KeyEvent(std::uint32_t key, bool pressed);
  void Repeat();
  void StopRepeat();

  Desktop& desk_;
  wl_seat* seat_;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_surface* pointerSurface_ = nullptr;
  wl_surface* keyboardSurface_ = nullptr;
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_surface* cursorSurface_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  TShiftState buttons_ = 0;
  std::uint32_t pressSerial_ = 0;
  // Key repeat: the compositor says how fast, the client repeats.
  int repeatRate_ = 25, repeatDelay_ = 600;  // per second; milliseconds
  int repeatFd_ = -1;
  std::uint32_t repeatKey_ = 0;  // evdev code of the held key; 0 for none
};

}  // namespace forms::wayland
