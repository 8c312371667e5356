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

module.exports = { decode, crop, drawnAtFullResolution, runsFromBottom, captionInFocusRectangle };
