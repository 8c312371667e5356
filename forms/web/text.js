// The page's desktop (bundled into js/desktop.js, see CMakeLists.txt): captions as the classic
// desktop draws them, and the language of the programs' texts.
'use strict';

// Text mostly in Cyrillic letters is the programs' Russian: marked so, a screen reader reads it
// with a Russian voice (the page itself is in English).
function markLanguage(target, text) {
  const cyrillic = (text.match(/[\u0400-\u04ff]/g) || []).length;
  const latin = (text.match(/[a-z]/gi) || []).length;
  if (cyrillic > latin) target.setAttribute('lang', 'ru');
  else target.removeAttribute('lang');
}

// Underlines the letter after '&', as a classic caption marks its access key; '&&' is '&'.
// A caption the element already shows is left as it is.
function setCaption(target, caption) {
  const drawn = document.createDocumentFragment();
  let text = '';
  for (let i = 0; i < caption.length; ++i) {
    if (caption[i] === '&' && i + 1 < caption.length) {
      ++i;
      if (caption[i] !== '&') {
        if (text) drawn.appendChild(document.createTextNode(text));
        text = '';
        element('u', '', drawn).textContent = caption[i];
        continue;
      }
    }
    text += caption[i];
  }
  if (text) drawn.appendChild(document.createTextNode(text));
  markLanguage(target, caption);
  // A button's focus rectangle (focus_dots.js) stays, ahead of the letters.
  const dots = target.querySelector(':scope > svg.focus-dots');
  const now = [...target.childNodes].filter((n) => n !== dots), next = drawn.childNodes;
  if (now.length === next.length && now.every((n, i) => n.isEqualNode(next[i]))) return;
  target.replaceChildren(...(dots ? [dots] : []), drawn);
}
