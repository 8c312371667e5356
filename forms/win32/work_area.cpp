/*
 * Finds the monitor nearest a rectangle and turns its work area from edges into left, top, width
 * and height.
 */
#include "work_area.h"

namespace forms::win32 {

TRect WorkAreaAround(const TRect& place) {
  const RECT r{place.Left, place.Top, place.Left + place.Width, place.Top + place.Height};
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set first.
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& w = info.rcWork;
  return {w.left, w.top, w.right - w.left, w.bottom - w.top};
}

}  // namespace forms::win32
