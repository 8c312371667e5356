// The page's desktop (bundled into js/desktop.js): what the layer hears of the keyboard and the
// pointer, in its terms.
'use strict';

// The layer's shift state bits.
const SHIFT = 1, ALT = 2, CTRL = 4, LEFT = 8, RIGHT = 16, MIDDLE = 32;
// Keys the layer interprets: Tab, Space, Enter.
const KEYS = { Tab: 0, ' ': 1, Enter: 2 };

function shiftOf(event) {
  let s = 0;
  if (event.shiftKey) s |= SHIFT;
  if (event.altKey) s |= ALT;
  if (event.ctrlKey) s |= CTRL;
  if (event.buttons & 1) s |= LEFT;
  if (event.buttons & 2) s |= RIGHT;
  if (event.buttons & 4) s |= MIDDLE;
  return s;
}
