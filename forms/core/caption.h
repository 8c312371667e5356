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
// run wider; a caption that does not fit even at two thirds is drawn at that size and cut at
// the button's edges. widthAt measures the caption at a size.
Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt);

}  // namespace forms
