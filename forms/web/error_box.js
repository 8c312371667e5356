// The page's desktop (bundled into js/desktop.js): the classic message box.
'use strict';

// A classic message box: the caption, an error sign, the text and OK. One at a time: while
// one is up, another is not shown (returns false). onClose runs once it is dismissed.
function messageBox(desktop, title, text, onClose) {
  if (desktop.box) return false;
  const shade = element('div', 'modal-shade', desktop.root);
  shade.style.zIndex = ++desktop.z;
  const w = element('div', 'window message-box', shade);
  w.setAttribute('role', 'alertdialog');
  w.setAttribute('aria-modal', 'true');
  w.setAttribute('aria-label', title);
  const bar = element('div', 'title-bar', w);
  element('span', 'title-text', bar).textContent = title;
  const controls = element('span', 'title-buttons', bar);
  const closeBox = titleButton('close', 'Close', controls);
  const body = element('div', 'message-body', w);
  const sign = svgElement('svg', { class: 'message-sign', width: 32, height: 32, viewBox: '0 0 32 32', 'aria-hidden': 'true' }, body);
  svgElement('circle', { cx: 16, cy: 16, r: 15, fill: '#ff0000', stroke: '#800000' }, sign);
  svgElement('path', { d: 'M10 10l12 12M22 10l-12 12', stroke: '#ffffff', 'stroke-width': 3 }, sign);
  const p = element('p', 'message-text', body);
  p.id = 'message-text-' + desktop.z;
  p.textContent = text;
  markLanguage(p, text);
  w.setAttribute('aria-describedby', p.id);
  const row = element('div', 'message-buttons', w);
  const ok = element('button', 'default', row);
  ok.type = 'button';
  ok.textContent = 'OK';
  focusDots(ok);
  const focusBefore = document.activeElement;
  const close = () => {
    shade.remove();
    desktop.box = null;
    if (focusBefore && focusBefore.isConnected) focusBefore.focus({ preventScroll: true });
    if (onClose) onClose();
  };
  ok.addEventListener('click', close);
  closeBox.addEventListener('click', close);
  desktop.box = { close, element: w };
  if (desktop.mayTakeFocus()) ok.focus({ preventScroll: true });
  return true;
}
