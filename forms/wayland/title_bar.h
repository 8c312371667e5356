// The classic title bar and border the backend draws where the compositor draws none (it offers
// no decoration protocol, or asks the client to decorate itself): the caption, the border icons
// (minimise, maximise, close) and the frame the window is moved and resized by, through the
// compositor (xdg_toplevel.move and .resize).
#pragma once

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

// Draws the frame and title bar of a window of that outer size, the icon held down drawn pushed in.
void DrawTitleBar(Canvas& canvas, const TitleBar& bar, Integer width, Integer height, const std::string& caption,
                  bool active, FramePart pressed, const ButtonColors& colors);

}  // namespace forms::wayland
