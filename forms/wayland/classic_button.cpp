#include "classic_button.h"

#include "core/caption.h"

namespace forms::wayland {

ButtonColors ButtonColorsOf(const Backend& desk) {
  return {desk.ResolveColor(clBtnFace), desk.ResolveColor(clBtnText), desk.ResolveColor(clBtnHighlight),
          desk.ResolveColor(clBtnShadow), desk.ResolveColor(cl3DDkShadow)};
}

namespace {

constexpr Rgb kBlack{0, 0, 0};

}  // namespace

void DrawClassicButton(Canvas& canvas, const ButtonLook& look, const ButtonColors& colors) {
  const TRect& b = look.bounds;
  canvas.Fill(b, colors.face);
  Integer inset = 0;
  if (look.isDefault || look.pressed) {
    // The dark outline marks the button that Enter clicks (and the one held down).
    canvas.Outline(b, kBlack);
    inset = 1;
  }
  const Integer bx = b.Left + inset, by = b.Top + inset, bw = b.Width - 2 * inset, bh = b.Height - 2 * inset;
  if (look.pressed) {
    canvas.Outline({bx, by, bw, bh}, colors.shadow);
  } else {
    // Light above and left, dark below and right, each two pixels deep.
    canvas.Fill({bx, by, bw - 1, 1}, colors.highlight);
    canvas.Fill({bx, by, 1, bh - 1}, colors.highlight);
    canvas.Fill({bx, by + bh - 1, bw, 1}, colors.darkShadow);
    canvas.Fill({bx + bw - 1, by, 1, bh}, colors.darkShadow);
    canvas.Fill({bx + 1, by + bh - 2, bw - 2, 1}, colors.shadow);
    canvas.Fill({bx + bw - 2, by + 1, 1, bh - 2}, colors.shadow);
  }
  // The caption is cut at the bevel; it moves down and right while the button is held.
  const Integer shift = look.pressed ? 1 : 0, pad = inset + 2;
  const TRect room{b.Left + pad + shift, b.Top + pad + shift, b.Width - 2 * pad, b.Height - 2 * pad};
  if (look.enabled) {
    canvas.Caption(look.caption, look.captionSize, room, colors.text);
  } else {
    // Etched: a light copy one pixel down and right under the grey caption.
    canvas.Caption(look.caption, look.captionSize, {room.Left + 1, room.Top + 1, room.Width, room.Height},
                   colors.highlight);
    canvas.Caption(look.caption, look.captionSize, room, colors.shadow);
  }
  if (look.focused) {
    canvas.FocusDots({b.Left + kDesktopFocusInset, b.Top + kDesktopFocusInset, b.Width - 2 * kDesktopFocusInset,
                      b.Height - 2 * kDesktopFocusInset},
                     kBlack);
  }
}

int FittedCaptionSize(const std::string& caption, int ownSize, Integer buttonWidth, int scale) {
  return static_cast<int>(CaptionSize(ownSize, CaptionRoom(buttonWidth),
                                      [&](Integer at) { return TextWidth(caption, static_cast<int>(at), scale); }));
}

}  // namespace forms::wayland
