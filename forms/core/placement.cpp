#include "placement.h"

#include <algorithm>

namespace forms {
namespace {

// The start of a span of `length` on [lo, lo + room) moved by the least distance that puts it
// inside; a span longer than the room starts at lo.
Integer FitSpan(Integer start, Integer length, Integer lo, Integer room) {
  if (length > room) return lo;
  return std::clamp(start, lo, lo + room - length);
}

Integer Grip(const TRect& window) { return std::min(window.Width, kTitleBarGrip); }

}  // namespace

TRect PlaceOnWorkArea(const TRect& window, bool resizable, const FrameExtents&, const TRect& area) {
  TRect placed = window;
  if (resizable) {
    placed.Width = std::min(window.Width, area.Width);
    placed.Height = std::min(window.Height, area.Height);
  }
  placed.Left = FitSpan(window.Left, placed.Width, area.Left, area.Width);
  placed.Top = FitSpan(window.Top, placed.Height, area.Top, area.Height);
  return placed;
}

bool TitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area) {
  const bool barInside = window.Top >= area.Top && window.Top + frame.top <= area.Top + area.Height;
  const Integer across = std::min(window.Left + window.Width, area.Left + area.Width) -
                         std::max(window.Left, area.Left);
  return barInside && across >= Grip(window);
}

TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area) {
  if (TitleBarReachable(window, frame, area)) return window;
  return PlaceOnWorkArea(window, resizable, frame, area);
}

TRect KeepTitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area) {
  TRect kept = window;
  const Integer grip = Grip(window);
  kept.Left = std::clamp(window.Left, area.Left + grip - window.Width,
                         std::max(area.Left + grip - window.Width, area.Left + area.Width - grip));
  kept.Top = std::max(std::min(window.Top, area.Top + area.Height - frame.top), area.Top);
  return kept;
}

}  // namespace forms
