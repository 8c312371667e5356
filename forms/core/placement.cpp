/*
 * Works out window rectangles by arithmetic alone, keeping no state. Placing settles the size
 * first, then fits left and top separately. After a work area change a window is tested first and
 * placed anew only when it may not stay, while a drag only moves it and never changes its size.
 */
#include "placement.h"

#include <algorithm>

namespace forms {
namespace {

// The start of a span of `length` on [lo, lo + room) moved by the least distance that puts it
// inside; a span longer than the room starts at lo.
Integer FitSpan(Integer start, Integer length, Integer lo, Integer room) {
  if (length > room) return lo;
  // The check above keeps the upper bound from falling below lo, which std::clamp requires. With
  // lo 0, room 1000 and length 300, a start of 900 becomes 700.
  return std::clamp(start, lo, lo + room - length);
}

// The caption's width between the title bar's ends, and how much of it must stay in reach.
Integer Caption(const TRect& window, const TitleBarEnds& ends) {
  return std::max<Integer>(window.Width - ends.start - ends.end, 0);
}
Integer Grip(const TRect& window, const TitleBarEnds& ends) { return std::min(Caption(window, ends), kTitleBarGrip); }

bool WhollyInside(const TRect& window, const TRect& area) {
  return window.Left >= area.Left && window.Top >= area.Top && window.Left + window.Width <= area.Left + area.Width &&
         window.Top + window.Height <= area.Top + area.Height;
}

}  // namespace

WindowSize MinimumWindowSize(const FrameExtents& frame, const TitleBarEnds& ends) {
  return {ends.start + ends.end + kTitleBarGrip, frame.top + frame.bottom};
}

TRect PlaceOnWorkArea(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area,
                      const TitleBarEnds& ends) {
  TRect placed = window;
  if (resizable) {
    const WindowSize least = MinimumWindowSize(frame, ends);
    // The outer min means a window never grows here. With a least width of 178 and an area 320
    // wide, 500 becomes 320 and 150 stays 150.
    placed.Width = std::min(window.Width, std::max(area.Width, least.width));
    placed.Height = std::min(window.Height, std::max(area.Height, least.height));
  }
  placed.Left = FitSpan(window.Left, placed.Width, area.Left, area.Width);
  placed.Top = FitSpan(window.Top, placed.Height, area.Top, area.Height);
  return placed;
}

bool TitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area, const TitleBarEnds& ends) {
  const bool barInside = window.Top >= area.Top && window.Top + frame.top <= area.Top + area.Height;
  const Integer captionLeft = window.Left + ends.start;
  // Negative when the caption lies wholly beside the area, which fails the test below since a grip
  // is never negative.
  const Integer across = std::min(captionLeft + Caption(window, ends), area.Left + area.Width) -
                         std::max(captionLeft, area.Left);
  return barInside && across >= Grip(window, ends);
}

TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& area,
                          const TitleBarEnds& ends) {
  if (TitleBarReachable(window, frame, area, ends)) return window;
  return PlaceOnWorkArea(window, resizable, frame, area, ends);
}

TRect AfterWorkAreaChange(const TRect& window, bool resizable, const FrameExtents& frame, const TRect& before,
                          const TRect& area, const TitleBarEnds& ends) {
  if (WhollyInside(window, before) && !WhollyInside(window, area)) {
    return PlaceOnWorkArea(window, resizable, frame, area, ends);
  }
  return AfterWorkAreaChange(window, resizable, frame, area, ends);
}

TRect KeepTitleBarReachable(const TRect& window, const FrameExtents& frame, const TRect& area,
                            const TitleBarEnds& ends) {
  TRect kept = window;
  const Integer grip = Grip(window, ends);
  // The caption's left edge, kept where a grip of it stays inside across.
  const Integer lowest = area.Left + grip - Caption(window, ends);
  // With an area from 0 to 1000, ends of 20 and 80 and a window 300 wide, lowest is 48 - 200 =
  // -152. A drag to -400 puts the caption at -152 and the window at -172. The inner max keeps the
  // bounds in order on a very narrow area.
  const Integer caption = std::clamp(window.Left + ends.start, lowest, std::max(lowest, area.Left + area.Width - grip));
  kept.Left = caption - ends.start;
  // The area's top is applied last, so it wins when the area is lower than the title bar.
  kept.Top = std::max(std::min(window.Top, area.Top + area.Height - frame.top), area.Top);
  return kept;
}

}  // namespace forms
