// The classic title bar and border the backend draws where the compositor draws none (it offers
// no decoration protocol, or asks the client to decorate itself): the caption, the border icons
// (minimise, maximise, close) and the frame the window is moved and resized by, through the
// compositor (xdg_toplevel.move and .resize).
#pragma once

#include <cstdint>
#include <string>

#include "classic_button.h"
#include "core/platform.h"

namespace forms::wayland {

// What a place in the window (surface coordinates, frame included) is.
enum class FramePart {
  Client, Caption, Minimise, Maximise, Close,
  Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight,
};

struct TitleBar {
  TFormBorderStyle style = bsSingle;
  TBorderIcons icons = 0;  // as shown (ShownBorderIcons)

  static constexpr Integer kCaptionHeight = 18;
  static constexpr Integer kIconWidth = 16, kIconHeight = 14;
  // The frame around the client area: a thicker border where the window resizes.
  FrameExtents Extents() const;
  // The border icons' boxes in a window `width` wide, empty where not shown.
  TRect IconBox(FramePart icon, Integer width) const;
  // What the place (x, y) of a window of that outer size is.
  FramePart PartAt(Integer x, Integer y, Integer width, Integer height) const;
};

// What the primary mouse button does on a part of the frame: the title bar moves the window and
// a sizeable border resizes it as the button goes down; a border icon is held down by the press
// (held) and acts when let go over it.
enum class FrameAction { None, Move, Resize, Close, Minimise, Maximise, Redraw };
FrameAction FrameButton(FramePart part, bool pressed, FramePart& held);

// The edge (xdg_toplevel's resize_edge, numbered as xdg-shell does: window.cpp checks them) a
// press on a part of the border resizes by; none (0) for the other parts.
constexpr std::uint32_t ResizeEdge(FramePart part) {
  switch (part) {
    case FramePart::Top: return 1;
    case FramePart::Bottom: return 2;
    case FramePart::Left: return 4;
    case FramePart::TopLeft: return 5;
    case FramePart::BottomLeft: return 6;
    case FramePart::Right: return 8;
    case FramePart::TopRight: return 9;
    case FramePart::BottomRight: return 10;
    default: return 0;
  }
}

// Draws the frame and title bar of a window of that outer size, the icon held down drawn pushed in.
void DrawTitleBar(Canvas& canvas, const TitleBar& bar, Integer width, Integer height, const std::string& caption,
                  bool active, FramePart pressed, const ButtonColors& colors);

}  // namespace forms::wayland
