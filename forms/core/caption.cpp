#include "caption.h"

namespace forms {

namespace {
constexpr Integer kFocusInset = 4;
}  // namespace

Integer CaptionRoom(Integer buttonWidth) { return buttonWidth - 2 * (kFocusInset + 2); }

Integer CaptionSize(Integer own, Integer room, const std::function<Integer(Integer size)>& widthAt) {
  const Integer floor = (own * 2 + 2) / 3;
  Integer size = own;
  while (size > floor && widthAt(size) > room) --size;
  return size;
}

}  // namespace forms
