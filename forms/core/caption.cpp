/*
 * Fits a button's caption by trying sizes one pixel at a time, from its own downward.
 */
#include "caption.h"

#include <algorithm>

namespace forms {

Integer CaptionRoom(Integer buttonWidth, Integer focusInset) { return buttonWidth - 2 * (focusInset + 2); }

Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt, Integer least) {
  // Two thirds, rounded up: own 11 gives 24 / 3 = 8.
  const Integer floor = std::max((own * 2 + 2) / 3, least);
  Integer size = std::max(own, least);
  while (size > floor && widthAt(size) > room) --size;
  return size;
}

}  // namespace forms
