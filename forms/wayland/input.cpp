/*
 * Two stateless lookups turn key symbols and mouse button codes into the layer's own values;
 * whatever is not listed comes back as nullopt or 0.
 */
#include "input.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace forms::wayland {

std::optional<Key> KeyFromSymbol(std::uint32_t keysym, TShiftState shift) {
  switch (keysym) {
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return Key::Tab;  // Shift+Tab: the shift state says which way
    case XKB_KEY_space: return Key::Space;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return Key::Enter;
    case XKB_KEY_F4:
      // F4 without Alt leaves the switch and gives nullopt.
      if (shift & ssAlt) return Key::AltF4;
      break;
  }
  return std::nullopt;
}

TShiftState MouseButtonBit(std::uint32_t button) {
  switch (button) {
    case BTN_LEFT: return ssLeft;
    case BTN_MIDDLE: return ssMiddle;
    case BTN_RIGHT: return ssRight;
  }
  return 0;
}

}  // namespace forms::wayland
