// Where the pointer was last reported in a window. A desktop may report one place twice (the
// pointer entering the window and the movement that brought it there, or a motion event that
// repeats the last position); the layer hears of each place once.
#pragma once

#include "types.h"

namespace forms {

class PointerPlace {
 public:
  // Whether (x, y) is news: the first place since the pointer came in, or another place than
  // the last one. Remembers it either way.
  bool MovedTo(Integer x, Integer y) {
    if (known_ && x == x_ && y == y_) return false;
    known_ = true;
    x_ = x;
    y_ = y;
    return true;
  }
  // The pointer left the window: coming back to the same place is news again.
  void Left() { known_ = false; }

 private:
  bool known_ = false;
  Integer x_ = 0, y_ = 0;
};

}  // namespace forms
