// The layer's placement rule as the tests ask it: the C++ rule itself (placement_rule.cpp,
// built into the build's bin as a module node loads), in the page's terms. A window is its outer
// rectangle { left, top, width, height }; its frame { side, top, start, end } (the title bar and
// the border above it; the title bar's ends that do not move the window, its icon and its border
// icons, in from the outer edges); the work area the page's desktop { width, height }.
'use strict';

const path = require('node:path');
const h = require('./harness.js');

const rule = require(path.join(path.dirname(h.SITE), 'bin/placement_rule.js'))();

function rect(w) {
  return { left: rule._placed(0), top: rule._placed(1), width: rule._placed(2), height: rule._placed(3) };
}

const placement = {
  // Where a window is shown when it appears.
  placeOnWorkArea(w, resizable, frame, area) {
    rule._place_on_work_area(w.left, w.top, w.width, w.height, resizable ? 1 : 0, frame.side, frame.top, frame.start, frame.end,
                             area.width, area.height);
    return rect();
  },
  // Where it stands after the desktop changed size from before to area.
  afterWorkAreaChange(w, resizable, frame, before, area) {
    rule._after_work_area_change(w.left, w.top, w.width, w.height, resizable ? 1 : 0, frame.side, frame.top, frame.start,
                                 frame.end, before.width, before.height, area.width, area.height);
    return rect();
  },
  // Where a title bar dragged so as to bring the window to w leaves it.
  keepTitleBarReachable(w, frame, area) {
    rule._keep_title_bar_reachable(w.left, w.top, w.width, w.height, frame.side, frame.top, frame.start, frame.end,
                                   area.width, area.height);
    return rect();
  },
  titleBarReachable(w, frame, area) {
    return rule._title_bar_reachable(w.left, w.top, w.width, w.height, frame.side, frame.top, frame.start, frame.end,
                                     area.width, area.height) !== 0;
  },
};

module.exports = placement;
