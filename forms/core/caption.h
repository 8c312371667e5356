// How a button's caption is sized to fit the button: one rule for every desktop.
#pragma once

#include <functional>

#include "types.h"

namespace forms {

// How wide a button's caption may be drawn: inside the focus rectangle, which lies four pixels
// in from the button's edges, with a pixel clear of it on either side.
Integer CaptionRoom(Integer buttonWidth);

// The size (a pixel height of the characters) a caption is drawn at: its font's own, or the
// largest smaller one, down to two thirds of it, at which the caption fits in room pixels. The
// layout's font is a narrow face that a desktop may not have, and the faces standing in for it
// run wider; a caption that does not fit even at two thirds is drawn at that size and cut at
// the button's edges. widthAt measures the caption at a size.
Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt);

}  // namespace forms
