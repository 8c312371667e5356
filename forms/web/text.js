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
  if (target.childNodes.length === 1 && target.firstChild.nodeType === Node.TEXT_NODE &&
      target.textContent === caption) return;
  if (caption) target.replaceChildren(caption);
  else target.replaceChildren();
}
