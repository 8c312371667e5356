// The push button in the classic style, as the X11 backend draws it: the program's buttons, the
// message box's OK and the title bar's border icons are all drawn by it.
#pragma once

#include <string>

#include "core/platform.h"
#include "draw.h"

namespace forms::wayland {

// The colours a push button is drawn in, from the desktop's scheme.
struct ButtonColors {
  Rgb face, text, highlight, shadow, darkShadow;
};
ButtonColors ButtonColorsOf(const Backend& desk);

struct ButtonLook {
  TRect bounds;
  std::string caption;
  int captionSize = 11;  // as fitted (FittedCaptionSize)
  bool pressed = false, isDefault = false, focused = false, enabled = true;
};

// A two-pixel bevel, a dark frame around the default button (and the one held down), a dotted
// focus rectangle inside the bevel, an etched caption when disabled.
void DrawClassicButton(Canvas& canvas, const ButtonLook& look, const ButtonColors& colors);

// The size a caption is drawn at in a button this wide: the layer's one caption rule.
int FittedCaptionSize(const std::string& caption, int ownSize, Integer buttonWidth, int scale);

}  // namespace forms::wayland
