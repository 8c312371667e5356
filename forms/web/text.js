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

// Shows a caption as it is ('&' included: captions mark no access key). A caption the element
// already shows is left as it is.
function setCaption(target, caption) {
  markLanguage(target, caption);
  // A button's focus rectangle (focus_dots.js) stays, ahead of the letters.
  const dots = target.querySelector(':scope > svg.focus-dots');
  const now = [...target.childNodes].filter((n) => n !== dots);
  const shown = caption ? now.length === 1 && now[0].nodeType === Node.TEXT_NODE && now[0].textContent === caption
                        : now.length === 0;
  if (shown) return;
  target.replaceChildren(...(dots ? [dots] : []), ...(caption ? [caption] : []));
}
