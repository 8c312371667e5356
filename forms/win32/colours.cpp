// System colours from the desktop's scheme.
#include "colours.h"
#include "desktop.h"

namespace forms::win32 {

Rgb Desktop::ResolveColor(TColor color) const {
  if (!IsSystemColor(color)) return ColorToRgb(color);
  const COLORREF c = GetSysColor(color & 0xFF);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace forms::win32
