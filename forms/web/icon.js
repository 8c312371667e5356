// The page's desktop (bundled into js/desktop.js): the title bar's pictures, the program's icon and
// the border icons (minimise, maximise, restore, close).
'use strict';

// The maximise box, as the layer numbers the border icons (the minimise box comes with it).
const MAXIMIZE = 4;

// The glyphs of the title bar's buttons, 16 x 14, drawn in whole pixels.
const GLYPHS = {
  minimise: 'M4 10h6v2H4z',
  maximise: 'M3 2h9v9H3zM4 4v6h7V4z',
  restore: 'M5 1h7v6h-2V3H5zM6 2v1h5V2zM2 5h7v6H2zM3 7v3h5V7z',
  close: 'M4 3h2v1h1v1h1V4h1V3h2v1h-1v1h-1v1h-1v1h1v1h1v1h1v1H9V9H8V8H7v1H6v1H4V9h1V8h1V7h1V6H6V5H5V4H4z',
};

// An element, or with attributes an SVG element.
function newPart(tag, className, parent, attributes) {
  return attributes ? svgElement(tag, attributes, parent) : element(tag, className, parent);
}

// make: newPart, or a window's part taken over from the page (see Prerendered).
function titleButton(kind, label, parent, make = newPart) {
  const b = make('button', 'title-button ' + kind, parent);
  b.type = 'button';
  b.tabIndex = -1;
  b.setAttribute('aria-label', label);
  const svg = make('svg', null, b, { width: 16, height: 14, viewBox: '0 0 16 14', 'aria-hidden': 'true' });
  make('path', null, svg, { d: GLYPHS[kind], 'shape-rendering': 'crispEdges' });
  return b;
}

// The program's icon in a title bar: the page's own drawing of it, where the page carries one
// (an SVG symbol, so that the frame drawn into the page asks for no picture before its first
// paint), else the picture file.
const ICON_SYMBOL = 'program-icon';
function titleIcon(src, parent, make) {
  if (document.getElementById(ICON_SYMBOL)) {
    const svg = make('svg', 'title-icon', parent, { class: 'title-icon', width: 16, height: 16, 'aria-hidden': 'true' });
    make('use', null, svg, { href: '#' + ICON_SYMBOL });
    return svg;
  }
  const icon = make('img', 'title-icon', parent);
  if (icon.getAttribute('src') !== src) icon.src = src;
  icon.alt = '';
  icon.width = icon.height = 16;
  return icon;
}

function setGlyph(button, kind) {
  button.querySelector('path').setAttribute('d', GLYPHS[kind]);
}
