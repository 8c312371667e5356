// How a button's caption is sized to fit the button: one rule for every desktop.
#pragma once

#include <functional>

#include "types.h"

namespace forms {

// How far in from a button's edges its dotted focus rectangle lies on the desktops.
constexpr Integer kDesktopFocusInset = 4;

// How wide a button's caption may be drawn: inside the focus rectangle, which lies focusInset
// pixels in from the button's edges, with a pixel clear of it on either side. A desktop that
// draws the rectangle elsewhere (the browser's stylesheet) gives its own inset.
Integer CaptionRoom(Integer buttonWidth, Integer focusInset = kDesktopFocusInset);

// The size (a pixel height of the characters) a caption is drawn at: its font's own, or the
// largest smaller one, down to two thirds of it, at which the caption fits in room pixels. The
// layout's font is a narrow face that a desktop may not have, and the faces standing in for it
// run wider. widthAt measures the caption at a size.
//
// A desktop that draws no text below a size of its own gives it as least: a browser's minimum
// font size, which its user set to be able to read. Smaller sizes are not tried, since they
// would be drawn at least all the same, and a font smaller than least is drawn at least.
//
// A caption that fits at no size it may take is drawn at the smallest of them, centred on the
// button, and cut at the inside of the button's bevel, both ends alike. That is how the classic
// desktop draws a caption too wide for its button, and the rest follows from it: the button
// keeps its size and place, which the programs' rules count on (the grid, the jumps); its frame
// stays whole, so it still reads as a button; the middle of the caption shows, at the size the
// user needs; letters pressed together or drawn narrower would be harder to read than a
// caption cut at its ends.
Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt,
                    Integer least = 0);

}  // namespace forms
