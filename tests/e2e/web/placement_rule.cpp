// The layer's placement rule (core/placement.h) for the browser tests, which run in node: they
// ask it where a window should stand and compare with where the page shows it. A rectangle comes
// back through placed(0..3): left, top, width, height.
#include <emscripten/emscripten.h>

#include "core/placement.h"

using namespace forms;

namespace {

TRect result;

FrameExtents Frame(int side, int top) { return {side, side, top, side}; }
TRect Area(int width, int height) { return {0, 0, width, height}; }

int Keep(const TRect& r) {
  result = r;
  return 0;
}

}  // namespace

extern "C" {

// start, end: the title bar's ends that do not move the window (TitleBarEnds).
EMSCRIPTEN_KEEPALIVE int place_on_work_area(int left, int top, int width, int height, int resizable, int side,
                                            int frameTop, int start, int end, int areaWidth, int areaHeight) {
  return Keep(PlaceOnWorkArea({left, top, width, height}, resizable != 0, Frame(side, frameTop),
                              Area(areaWidth, areaHeight), {start, end}));
}

// beforeWidth, beforeHeight: the work area before it changed.
EMSCRIPTEN_KEEPALIVE int after_work_area_change(int left, int top, int width, int height, int resizable, int side,
                                                int frameTop, int start, int end, int beforeWidth, int beforeHeight,
                                                int areaWidth, int areaHeight) {
  return Keep(AfterWorkAreaChange({left, top, width, height}, resizable != 0, Frame(side, frameTop),
                                  Area(beforeWidth, beforeHeight), Area(areaWidth, areaHeight), {start, end}));
}

EMSCRIPTEN_KEEPALIVE int keep_title_bar_reachable(int left, int top, int width, int height, int side, int frameTop,
                                                  int start, int end, int areaWidth, int areaHeight) {
  return Keep(KeepTitleBarReachable({left, top, width, height}, Frame(side, frameTop), Area(areaWidth, areaHeight),
                                    {start, end}));
}

EMSCRIPTEN_KEEPALIVE int title_bar_reachable(int left, int top, int width, int height, int side, int frameTop,
                                             int start, int end, int areaWidth, int areaHeight) {
  return TitleBarReachable({left, top, width, height}, Frame(side, frameTop), Area(areaWidth, areaHeight),
                           {start, end});
}

EMSCRIPTEN_KEEPALIVE int placed(int i) {
  const int fields[] = {result.Left, result.Top, result.Width, result.Height};
  return i >= 0 && i < 4 ? fields[i] : 0;
}
}
