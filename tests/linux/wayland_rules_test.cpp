// The Wayland backend's own rules: keys and mouse buttons as the layer's, and buffer pixels at an
// output's scale. No compositor needed.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "wayland/density.h"
#include "wayland/input.h"

using namespace forms;
using namespace forms::wayland;

namespace {

TEST(WaylandKeys, TheLayersKeysAndNoOthers) {
  struct Case {
    std::uint32_t keysym;
    TShiftState shift;
    std::optional<Key> key;
  } cases[] = {
      {XKB_KEY_Tab, 0, Key::Tab},
      {XKB_KEY_ISO_Left_Tab, ssShift, Key::Tab},  // Shift+Tab, as xkb names it
      {XKB_KEY_space, 0, Key::Space},
      {XKB_KEY_Return, 0, Key::Enter},
      {XKB_KEY_KP_Enter, 0, Key::Enter},
      {XKB_KEY_F4, ssAlt, Key::AltF4},
      {XKB_KEY_F4, ssAlt | ssShift, Key::AltF4},
      {XKB_KEY_F4, 0, std::nullopt},
      {XKB_KEY_F4, ssCtrl, std::nullopt},
      {XKB_KEY_a, 0, std::nullopt},
      {XKB_KEY_Escape, 0, std::nullopt},
      {XKB_KEY_KP_Space, 0, std::nullopt},
      {XKB_KEY_Cyrillic_a, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromSymbol(c.keysym, c.shift), c.key) << std::hex << c.keysym;
}

TEST(WaylandKeys, MouseButtonsAsShiftBits) {
  EXPECT_EQ(MouseButtonBit(BTN_LEFT), ssLeft);
  EXPECT_EQ(MouseButtonBit(BTN_RIGHT), ssRight);
  EXPECT_EQ(MouseButtonBit(BTN_MIDDLE), ssMiddle);
  EXPECT_EQ(MouseButtonBit(BTN_SIDE), 0u);
  EXPECT_EQ(MouseButtonBit(BTN_EXTRA), 0u);
}

TEST(WaylandScale, BufferPixelsAtEachScale) {
  struct Case {
    int logical, scale, buffer;
  } cases[] = {
      {300, 120, 300}, {300, 240, 600},  // 1x, 2x
      {300, 180, 450}, {1, 180, 2},      // 1.5x: a half pixel rounds away from zero
      {3, 180, 5},     {0, 180, 0},
      {-1, 180, -2},   {200, 150, 250},  // 1.25x
      {7, 144, 8},                       // 1.2x: 8.4
  };
  for (const Case& c : cases) EXPECT_EQ(ToBuffer(c.logical, c.scale), c.buffer) << c.logical << " at " << c.scale;
  // Neighbouring rectangles drawn from their edges' pixels meet: the two-pixel bevel at 1.5x
  // covers 3 buffer pixels whichever pixel it starts on.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(ToBuffer(x + 2, 180) - ToBuffer(x, 180), 3) << x;
}

TEST(WaylandScale, PreferredFractionalElseLargestOutput) {
  EXPECT_EQ(SurfaceScale(0, 0), 120);    // nothing known yet
  EXPECT_EQ(SurfaceScale(0, 1), 120);
  EXPECT_EQ(SurfaceScale(0, 2), 240);
  EXPECT_EQ(SurfaceScale(180, 2), 180);  // the compositor's fractional scale wins
}

}  // namespace
