// Looking at screenshots taken at two device pixels per CSS pixel: whether a picture was drawn
// at the device's resolution or only enlarged, and the runs of colour across a bevel.
'use strict';

const { PNG } = require('pngjs');

function decode(buffer) {
  const png = PNG.sync.read(Buffer.from(buffer));
  return { width: png.width, height: png.height, data: png.data };
}

function crop(img, x0, y0, width, height) {
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    img.data.copy(data, y * width * 4, ((y0 + y) * img.width + x0) * 4, ((y0 + y) * img.width + x0 + width) * 4);
  }
  return { width, height, data };
}

function hex(img, x, y) {
  const i = (y * img.width + x) * 4;
  return [0, 1, 2].map((k) => img.data[i + k].toString(16).padStart(2, '0')).join('');
}

// An enlarged picture repeats every CSS pixel as a 2 x 2 block of device pixels; one drawn at
// full resolution has detail inside the blocks (the edges of glyphs and curves).
function drawnAtFullResolution(img) {
  for (let y = 0; y + 1 < img.height; y += 2) {
    for (let x = 0; x + 1 < img.width; x += 2) {
      const c = hex(img, x, y);
      if (hex(img, x + 1, y) !== c || hex(img, x, y + 1) !== c || hex(img, x + 1, y + 1) !== c) return true;
    }
  }
  return false;
}

// The runs of colour up from the bottom edge, in the middle column, for the first n device
// rows: [[colour, rows], ...].
function runsFromBottom(img, n) {
  const x = Math.floor(img.width / 2);
  const runs = [];
  for (let y = img.height - 1; y >= img.height - n; --y) {
    const c = hex(img, x, y);
    if (runs.length && runs[runs.length - 1][0] === c) ++runs[runs.length - 1][1];
    else runs.push([c, 1]);
  }
  return runs;
}

// A focused button's caption against its dotted focus rectangle, at one device pixel per CSS
// pixel: the rectangle's columns (found on its top line, the first row past the frame that is
// mostly black) and the leftmost and rightmost columns of ink (darker than the button's face)
// between its top and bottom lines.
function captionInFocusRectangle(img) {
  const lum = (x, y) => {
    const i = (y * img.width + x) * 4;
    return (img.data[i] + img.data[i + 1] + img.data[i + 2]) / 3;
  };
  const black = (x, y) => lum(x, y) < 60;
  const mostlyBlack = (y) => {
    let n = 0;
    for (let x = 2; x < img.width - 2; ++x) if (black(x, y)) ++n;
    return n >= (img.width - 4) * 0.4;
  };
  let top = 1;
  while (top < img.height && !mostlyBlack(top)) ++top;
  let bottom = img.height - 2;
  while (bottom > top && !mostlyBlack(bottom)) --bottom;
  let left = 1;
  while (left < img.width && !black(left, top)) ++left;
  let right = img.width - 2;
  while (right > left && !black(right, top)) --right;
  let inkLeft = Infinity, inkRight = -Infinity;
  for (let y = top + 1; y < bottom; ++y) {
    for (let x = left + 1; x < right; ++x) {
      if (lum(x, y) < 160) {
        inkLeft = Math.min(inkLeft, x);
        inkRight = Math.max(inkRight, x);
      }
    }
  }
  return { left, right, top, bottom, inkLeft, inkRight };
}

// A focused button's dotted rectangle, at any pixel ratio: the rows and columns where it runs
// (across the middle half of a side, a quarter to three quarters of the pixels dark), looked
// for within near pixels of the edges, where the caption is not. For each: its colours, and how
// many of its dots and gaps are longer than one pixel.
function focusDots(img, near) {
  const pixel = (x, y) => hex(img, x, y);
  const dark = (x, y) => {
    const i = (y * img.width + x) * 4;
    return img.data[i] + img.data[i + 1] + img.data[i + 2] < 300;
  };
  const lines = [];
  const look = (across, length, at, places) => {
    for (const p of places) {
      const from = Math.floor(length / 4), to = Math.ceil(length * 3 / 4);
      // Dotted: dark pixels and light ones, neither the line's whole (a bevel's line is solid).
      let n = 0;
      for (let i = from; i < to; ++i) if (dark(...at(i, p))) ++n;
      if (n < (to - from) * 0.25 || n > (to - from) * 0.75) continue;
      const colours = [], runs = [];
      for (let i = from; i < to; ++i) {
        const c = pixel(...at(i, p));
        if (!colours.includes(c)) colours.push(c);
        if (runs.length && runs[runs.length - 1][0] === c) ++runs[runs.length - 1][1];
        else runs.push([c, 1]);
      }
      const long = runs.slice(1, -1).filter((r) => r[1] > 1);
      lines.push({ [across]: p, colours, long: long.length });
    }
  };
  const range = (a, b) => Array.from({ length: b - a }, (_, i) => a + i);
  look('row', img.width, (i, y) => [i, y], [...range(1, near), ...range(img.height - near, img.height - 1)]);
  look('column', img.height, (i, x) => [x, i], [...range(1, near), ...range(img.width - near, img.width - 1)]);
  return lines;
}

module.exports = { decode, crop, drawnAtFullResolution, runsFromBottom, captionInFocusRectangle, focusDots };
