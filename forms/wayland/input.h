// The keyboard and pointer as the layer hears of them: keys by their symbols (xkbcommon), the
// modifiers and mouse buttons as a shift state.
#pragma once

#include <cstdint>
#include <optional>

#include "core/types.h"

namespace forms::wayland {

// The layer's key for a key symbol pressed with `shift` held (Tab, Shift+Tab's ISO_Left_Tab,
// Space, Enter and the keypad's Enter, Alt+F4); none for every other key.
std::optional<Key> KeyFromSymbol(std::uint32_t keysym, TShiftState shift);

// The linux input code of a mouse button as the layer's shift bit (left, middle, right); 0 for
// the others (side buttons).
TShiftState MouseButtonBit(std::uint32_t button);

}  // namespace forms::wayland
