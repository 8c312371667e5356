#include "caption.h"

namespace forms {

Integer CaptionRoom(Integer buttonWidth, Integer focusInset) { return buttonWidth - 2 * (focusInset + 2); }

Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt) {
  const Integer floor = (own * 2 + 2) / 3;
  Integer size = own;
  while (size > floor && widthAt(size) > room) --size;
  return size;
}

}  // namespace forms
