// The Wayland backend's own rules: keys and mouse buttons as the layer's, buffer pixels at an
// output's scale, and what a press on the title bar it draws lands on. No compositor needed.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

#include "wayland/density.h"
#include "wayland/input.h"
#include "wayland/title_bar.h"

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

namespace forms::wayland {
namespace {

// The title bar the backend draws where the compositor draws none: what a press lands on.
TEST(WaylandTitleBar, WhatAPlaceOfTheFrameIs) {
  TitleBar fixed{bsSingle, biSystemMenu | biMinimize | biMaximize};
  TitleBar sizeable{bsSizeable, biSystemMenu | biMinimize | biMaximize};
  const FrameExtents f = fixed.Extents(), s = sizeable.Extents();
  EXPECT_EQ(f, (FrameExtents{3, 3, 3 + TitleBar::kCaptionHeight + 1, 3}));
  EXPECT_EQ(s, (FrameExtents{4, 4, 4 + TitleBar::kCaptionHeight + 1, 4}));
  const Integer w = 306, h = 225;  // Form1's 300 x 200 in the single frame
  struct Case {
    const TitleBar* bar;
    Integer x, y;
    FramePart part;
  } cases[] = {
      {&fixed, 50, 10, FramePart::Caption},
      {&fixed, 0, 0, FramePart::Caption},  // a fixed window's border moves it: it does not resize
      {&fixed, w - 1, h - 1, FramePart::Caption},
      {&fixed, 3, 3 + TitleBar::kCaptionHeight + 1, FramePart::Client},
      {&fixed, w - 4, h - 4, FramePart::Client},
      {&fixed, w - 3 - 2 - 8, 10, FramePart::Close},
      {&fixed, w - 3 - 2 - TitleBar::kIconWidth - 2 - 8, 10, FramePart::Maximise},
      {&fixed, w - 3 - 2 - 2 * TitleBar::kIconWidth - 2 - 8, 10, FramePart::Minimise},
      {&fixed, w - 3 - 2 - TitleBar::kIconWidth - 1, 10, FramePart::Caption},  // the gap before close
      {&sizeable, 0, 0, FramePart::TopLeft},
      {&sizeable, 15, 1, FramePart::TopLeft},
      {&sizeable, 16, 1, FramePart::Top},
      {&sizeable, w - 1, 0, FramePart::TopRight},
      {&sizeable, 1, h / 2, FramePart::Left},
      {&sizeable, w - 2, h / 2, FramePart::Right},
      {&sizeable, w / 2, h - 1, FramePart::Bottom},
      {&sizeable, w - 1, h - 16, FramePart::BottomRight},
      {&sizeable, 2, h - 10, FramePart::BottomLeft},
      {&sizeable, w / 2, 5, FramePart::Caption},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bar->PartAt(c.x, c.y, w, h), c.part) << (c.bar == &fixed ? "single " : "sizeable ") << c.x << "," << c.y;
  }
}

TEST(WaylandTitleBar, OnlyTheIconsShownTakePresses) {
  const Integer w = 306, h = 225;
  TitleBar closeOnly{bsSingle, biSystemMenu};
  EXPECT_EQ(closeOnly.PartAt(w - 3 - 2 - 8, 10, w, h), FramePart::Close);
  EXPECT_EQ(closeOnly.PartAt(w - 3 - 2 - TitleBar::kIconWidth - 2 - 8, 10, w, h), FramePart::Caption);
  EXPECT_EQ(closeOnly.IconBox(FramePart::Maximise, w), TRect{});
  TitleBar none{bsSingle, 0};
  EXPECT_EQ(none.PartAt(w - 3 - 2 - 8, 10, w, h), FramePart::Caption);
}

TEST(WaylandTitleBar, ABorderIconActsWhenLetGoOverIt) {
  struct Step {
    FramePart part;
    bool pressed;
    FrameAction action;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"close", {{FramePart::Close, true, FrameAction::Redraw}, {FramePart::Close, false, FrameAction::Close}}},
      {"maximise", {{FramePart::Maximise, true, FrameAction::Redraw}, {FramePart::Maximise, false, FrameAction::Maximise}}},
      {"minimise", {{FramePart::Minimise, true, FrameAction::Redraw}, {FramePart::Minimise, false, FrameAction::Minimise}}},
      // Slid off before the release, even onto another icon: nothing happens.
      {"slid off", {{FramePart::Close, true, FrameAction::Redraw}, {FramePart::Caption, false, FrameAction::Redraw}}},
      {"onto another", {{FramePart::Minimise, true, FrameAction::Redraw}, {FramePart::Close, false, FrameAction::Redraw}}},
      // A release over an icon that was not pressed there (the press moved the window) does nothing.
      {"moved", {{FramePart::Caption, true, FrameAction::Move}, {FramePart::Close, false, FrameAction::None}}},
      {"resized", {{FramePart::BottomRight, true, FrameAction::Resize}, {FramePart::BottomRight, false, FrameAction::None}}},
      {"client", {{FramePart::Client, true, FrameAction::None}, {FramePart::Client, false, FrameAction::None}}},
  };
  for (const Case& c : cases) {
    FramePart held = FramePart::Client;
    for (const Step& step : c.steps) EXPECT_EQ(FrameButton(step.part, step.pressed, held), step.action) << c.name;
    EXPECT_EQ(held, FramePart::Client) << c.name << ": nothing stays held";
  }
}

}  // namespace
}  // namespace forms::wayland
