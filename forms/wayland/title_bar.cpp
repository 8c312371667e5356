/*
 * Works out where the parts of a self-drawn window frame lie, which part a point falls on, what a
 * press or release there leads to, and paints the frame. Hit testing and painting share the
 * geometry of Extents and IconBox, so a click lands on what is drawn. The part PartAt finds is
 * what FrameButton takes. The icon held down is kept by the caller, which lends it to FrameButton
 * for update and passes it to DrawTitleBar for its pushed-in look.
 */
#include "title_bar.h"

#include <algorithm>

namespace forms::wayland {

namespace {

constexpr Integer kCorner = 16;  // how far along an edge a corner's grip reaches
constexpr Rgb kActive{0, 0, 128}, kInactive{128, 128, 128}, kCaptionText{255, 255, 255}, kBlack{0, 0, 0};

Integer Border(TFormBorderStyle style) { return style == bsSizeable ? 4 : 3; }

}  // namespace

FrameExtents TitleBar::Extents() const {
  const Integer b = Border(style);
  // The extra 1 is a line of face colour between caption bar and client area: a sizeable frame is
  // 4 + 18 + 1 = 23 high at the top, a fixed one 22.
  return {.left = b, .right = b, .top = b + kCaptionHeight + 1, .bottom = b};
}

TRect TitleBar::IconBox(FramePart icon, Integer width) const {
  const Integer b = Border(style);
  // Places are fixed whichever icons are shown, so a hidden one leaves its gap. In a sizeable
  // window 200 wide, right is 194: Close starts at 178, Maximise at 160, Minimise at 144.
  const Integer top = b + 2, right = width - b - 2;
  // Close stands apart at the right; maximise and minimise side by side before it.
  switch (icon) {
    case FramePart::Close:
      if (icons & biSystemMenu) return {right - kIconWidth, top, kIconWidth, kIconHeight};
      break;
    case FramePart::Maximise:
      if (icons & biMaximize) return {right - 2 * kIconWidth - 2, top, kIconWidth, kIconHeight};
      break;
    case FramePart::Minimise:
      if (icons & biMinimize) return {right - 3 * kIconWidth - 2, top, kIconWidth, kIconHeight};
      break;
    default: break;
  }
  return {};
}

FramePart TitleBar::PartAt(Integer x, Integer y, Integer width, Integer height) const {
  const FrameExtents f = Extents();
  if (style == bsSizeable) {
    // The top edge is tested against f.left, the bare border thickness, because f.top also holds
    // the caption, which must move the window and not resize it.
    const bool left = x < f.left, right = x >= width - f.right, top = y < f.left, bottom = y >= height - f.bottom;
    const bool nearLeft = x < kCorner, nearRight = x >= width - kCorner;
    const bool nearTop = y < kCorner, nearBottom = y >= height - kCorner;
    // Corners go before edges, which would otherwise claim them. With a border of 4, both (10, 2)
    // and (2, 10) are TopLeft, while (20, 2) is Top.
    if ((top && nearLeft) || (left && nearTop)) return FramePart::TopLeft;
    if ((top && nearRight) || (right && nearTop)) return FramePart::TopRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return FramePart::BottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return FramePart::BottomRight;
    if (top) return FramePart::Top;
    if (bottom) return FramePart::Bottom;
    if (left) return FramePart::Left;
    if (right) return FramePart::Right;
  }
  for (const FramePart icon : {FramePart::Close, FramePart::Maximise, FramePart::Minimise}) {
    if (IconBox(icon, width).Contains(x, y)) return icon;
  }
  const TRect client{f.left, f.top, width - f.left - f.right, height - f.top - f.bottom};
  if (client.Contains(x, y)) return FramePart::Client;
  return FramePart::Caption;  // the title bar and a border that does not resize: the window moves
}

namespace {
bool IsIcon(FramePart part) {
  return part == FramePart::Minimise || part == FramePart::Maximise || part == FramePart::Close;
}
}  // namespace

FrameAction FrameButton(FramePart part, bool pressed, FramePart& held) {
  if (!pressed) {
    const FramePart was = held;
    // Client stands for no icon held. A release clears it wherever it happens, so a press cannot
    // leave an icon stuck down.
    held = FramePart::Client;
    if (!IsIcon(was)) return FrameAction::None;
    if (part != was) return FrameAction::Redraw;  // let go elsewhere: nothing happens
    return part == FramePart::Close ? FrameAction::Close
           : part == FramePart::Maximise ? FrameAction::Maximise
                                         : FrameAction::Minimise;
  }
  if (IsIcon(part)) {
    held = part;
    return FrameAction::Redraw;
  }
  if (part == FramePart::Caption) return FrameAction::Move;
  return part == FramePart::Client ? FrameAction::None : FrameAction::Resize;
}

void DrawTitleBar(Canvas& canvas, const TitleBar& bar, Integer width, Integer height, const std::string& caption,
                  bool active, FramePart pressed, const ButtonColors& colors) {
  const FrameExtents f = bar.Extents();
  const Integer b = f.left;
  // The raised outer edge, then the face.
  canvas.Fill({0, 0, width, height}, colors.face);
  canvas.Fill({0, 0, width - 1, 1}, colors.face);
  canvas.Fill({1, 1, width - 3, 1}, colors.highlight);
  canvas.Fill({1, 1, 1, height - 3}, colors.highlight);
  canvas.Fill({0, height - 1, width, 1}, colors.darkShadow);
  canvas.Fill({width - 1, 0, 1, height}, colors.darkShadow);
  canvas.Fill({1, height - 2, width - 2, 1}, colors.shadow);
  canvas.Fill({width - 2, 1, 1, height - 2}, colors.shadow);
  // The caption bar.
  const TRect bar_{b, b, width - 2 * b, TitleBar::kCaptionHeight};
  canvas.Fill(bar_, active ? kActive : kInactive);
  Integer textRight = bar_.Left + bar_.Width;
  for (const FramePart icon : {FramePart::Minimise, FramePart::Maximise, FramePart::Close}) {
    const TRect box = bar.IconBox(icon, width);
    if (box.Width == 0) continue;
    // Ends up as the left edge of the leftmost icon shown, or the bar's right end when there is
    // none.
    textRight = std::min(textRight, box.Left);
    ButtonLook look;
    look.bounds = box;
    look.pressed = pressed == icon;
    DrawClassicButton(canvas, look, colors);
    // The glyphs, drawn with rectangles: a bar, a box, a cross.
    const Integer s = look.pressed ? 1 : 0, x = box.Left + 4 + s, y = box.Top + 3 + s;
    if (icon == FramePart::Minimise) {
      canvas.Fill({x, y + 6, 6, 2}, kBlack);
    } else if (icon == FramePart::Maximise) {
      canvas.Outline({x - 1, y - 1, 9, 9}, kBlack);
      canvas.Fill({x - 1, y, 9, 1}, kBlack);
    } else {
      for (Integer i = 0; i < 6; ++i) {
        canvas.Fill({x + i, y + i + 1, 2, 1}, kBlack);
        canvas.Fill({x + 5 - i, y + i + 1, 2, 1}, kBlack);
      }
    }
  }
  const TRect text{bar_.Left + 3, bar_.Top, textRight - bar_.Left - 5, bar_.Height};
  canvas.Clip(text);
  // The box is far wider than a window, so the clip cuts a long caption just before the icons.
  canvas.Paragraph(caption, 11, {text.Left, text.Top + 2, 100000, text.Height}, kCaptionText);
  canvas.Unclip();
}

}  // namespace forms::wayland
