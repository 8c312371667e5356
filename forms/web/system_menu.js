// The page's desktop (bundled into js/desktop.js): a window's system menu.
'use strict';

// A window's system menu, as the classic desktop opens it from the title bar's icon or with
// Alt+Space: Restore, Minimise, Maximise and Close, each greyed where the window cannot do it
// now. The arrow keys move through it, Enter or a letter chooses, Esc or a press elsewhere
// closes it and gives the focus back. Each item's letter (after '&' below) is drawn underlined,
// as the desktop's own menu marks it; the programs' captions have no such letters.
const MENU_ITEMS = [
  ['restore', '&Restore', (w) => !!w.maximised, (w) => w.toggleMaximised()],
  ['minimise', 'Mi&nimise', (w) => !!w.minButton, (w) => w.minimise()],
  ['maximise', 'Ma&ximise', (w) => !!w.maxButton && !w.maximised, (w) => w.toggleMaximised()],
  null,
  ['close', '&Close', () => true, (w) => w.events.close()],
];
function setMenuCaption(item, caption) {
  const at = caption.indexOf('&');
  item.append(caption.slice(0, at));
  element('u', '', item).textContent = caption[at + 1];
  item.append(caption.slice(at + 2));
}
class SystemMenu {
  constructor(w) {
    this.window = w;
    this.element = null;
  }
  isOpen() { return !!this.element; }
  open() {
    if (this.element) return;
    const w = this.window;
    const focusBefore = document.activeElement;
    const menu = this.element = element('div', 'system-menu', w.element);
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-label', w.titleText.textContent);
    menu.style.left = w.side + 'px';
    menu.style.top = w.top + 'px';
    const items = [];
    for (const entry of MENU_ITEMS) {
      if (!entry) {
        element('div', 'menu-separator', menu).setAttribute('role', 'separator');
        continue;
      }
      const [kind, caption, enabled, run] = entry;
      const item = element('div', 'menu-item ' + kind, menu);
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      setMenuCaption(item, caption);
      item.dataset.key = caption[caption.indexOf('&') + 1].toLowerCase();
      const on = !!enabled(w);
      item.setAttribute('aria-disabled', String(!on));
      if (on) items.push(item);
      item.addEventListener('click', () => {
        if (!on) return;
        this.close(focusBefore);
        run(w);
      });
      item.addEventListener('pointermove', () => { if (on) item.focus({ preventScroll: true }); });
    }
    menu.addEventListener('keydown', (event) => {
      event.stopPropagation();
      const at = items.indexOf(document.activeElement);
      const key = event.key.toLowerCase();
      const down = event.key === 'ArrowDown';
      if ((down || event.key === 'ArrowUp') && items.length) {
        items[at < 0 ? (down ? 0 : items.length - 1) : (at + (down ? 1 : items.length - 1)) % items.length].focus();
      } else if ((event.key === 'Home' || event.key === 'End') && items.length) {
        items[event.key === 'Home' ? 0 : items.length - 1].focus();
      } else if (event.key === 'Enter' || event.key === ' ') {
        if (at >= 0) items[at].click();
      } else if (event.key === 'Escape' || event.key === 'Tab' || (event.key === 'Alt' && !event.repeat)) {
        this.close(focusBefore);
      } else {
        const chosen = items.find((i) => i.dataset.key === key);
        if (chosen) chosen.click();
        else return;
      }
      event.preventDefault();
    });
    menu.addEventListener('pointerdown', (event) => event.stopPropagation());
    this.outside = (event) => { if (!menu.contains(event.target)) this.close(null); };
    document.addEventListener('pointerdown', this.outside, true);
    menu.addEventListener('focusout', (event) => {
      if (!menu.contains(event.relatedTarget) && event.relatedTarget) this.close(null);
    });
    (items[0] || menu).focus({ preventScroll: true });
  }
  // focus: where the focus goes back to, or null to leave it where the user put it.
  close(focus) {
    if (!this.element) return;
    document.removeEventListener('pointerdown', this.outside, true);
    const menu = this.element;
    this.element = null;
    menu.remove();
    if (focus && focus.isConnected) focus.focus({ preventScroll: true });
    else if (focus !== null) this.window.restoreFocus();
  }
}
