// The page's desktop (bundled into js/desktop.js, see CMakeLists.txt): a focused button's dotted
// rectangle, drawn on the device's pixels.
'use strict';

// The classic focus rectangle lights every other pixel of the screen. As a dotted outline in CSS
// pixels it comes out, at 1.25 or 1.5 device pixels to the CSS pixel, as uneven grey and black
// dots. So it is a rectangle in SVG whose stroke and dashes are one device pixel (--device-px)
// and drawn without smoothing: each dash then lights exactly one device pixel, wherever the
// button lies on the device's grid. A button drawn before the program ran already has it.
function focusDots(button) {
  if (button.querySelector(':scope > svg.focus-dots')) return;
  const svg = svgElement('svg', { class: 'focus-dots', 'aria-hidden': 'true' }, null);
  svgElement('rect', {}, svg);
  button.prepend(svg);
}

// One device pixel in CSS pixels, as --device-px on the page; again whenever the ratio changes
// (the page zoomed, or moved to another screen).
function keepDevicePixel() {
  const ratio = window.devicePixelRatio || 1;
  document.documentElement.style.setProperty('--device-px', 1 / ratio + 'px');
  matchMedia(`(resolution: ${ratio}dppx)`).addEventListener('change', keepDevicePixel, { once: true });
}
