// What the tests know of the programs from their descriptions, written out again here so that
// a test fails when the page does something else: the press-me grid, the run-time generator
// that Lorvane_1 never seeds, and its jump.
'use strict';

// The jumping button's nine cells, rows 50 pixels apart, columns 100, margin 10.
const CELLS = Array.from({ length: 9 }, (_, cell) => ({ left: 10 + (cell % 3) * 100, top: 10 + Math.floor(cell / 3) * 50 }));

// The generator: state * 134775813 + 1 (mod 2^32), a draw is (state * n) >> 32. It starts at 0.
class Generator {
  constructor() { this.state = 0; }
  next(n) {
    this.state = (Math.imul(this.state, 134775813) + 1) >>> 0;
    return Number((BigInt(this.state) * BigInt(n)) >> 32n);
  }
}

// One jump: a width or height in the drawn direction (right, left, down, up), then pulled back
// inside the window's outer size, frame included.
function jump(b, direction, outerWidth, outerHeight) {
  const r = { ...b };
  if (direction === 0) r.left += r.width;
  if (direction === 1) r.left -= r.width;
  if (direction === 2) r.top += r.height;
  if (direction === 3) r.top -= r.height;
  if (r.left < 0) r.left = 0;
  if (r.left + r.width > outerWidth) r.left = outerWidth - r.width;
  if (r.top < 0) r.top = 0;
  if (r.top + r.height > outerHeight) r.top = outerHeight - r.height;
  return r;
}

// The part of a control that the client area shows.
function visiblePart(b, clientWidth, clientHeight) {
  const x0 = Math.max(b.left, 0), y0 = Math.max(b.top, 0);
  const x1 = Math.min(b.left + b.width, clientWidth), y1 = Math.min(b.top + b.height, clientHeight);
  return { left: x0, top: y0, width: Math.max(x1 - x0, 0), height: Math.max(y1 - y0, 0) };
}

function contains(b, x, y) {
  return x >= b.left && y >= b.top && x < b.left + b.width && y < b.top + b.height;
}

module.exports = { CELLS, Generator, jump, visiblePart, contains };
