// Which border icons a window's frame shows: the close box and the system menu with
// biSystemMenu; minimise and maximise boxes only beside them, and never on a dialog frame or on
// a window with no frame at all.
#pragma once

#include "types.h"

namespace forms {

inline constexpr TBorderIcons ShownBorderIcons(TFormBorderStyle style, TBorderIcons icons) {
  if (style == bsNone || !(icons & biSystemMenu)) return 0;
  if (style == bsDialog) return biSystemMenu;
  return icons & (biSystemMenu | biMinimize | biMaximize);
}

}  // namespace forms
