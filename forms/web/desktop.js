// The page as a classic desktop: windows with a raised frame and a title bar, moved by the
// title bar, resized by their edges, maximised, minimised to the task bar and closed by their
// border icons; message boxes; and the keyboard routed to the active window. It knows nothing
// of the programs: the backend (library.js) makes windows here and hears what the user does
// through the events it hands over.
// One job a file: this one the desktop and the helpers every part uses; text.js, icon.js,
// input.js, system_menu.js, window.js and error_box.js the rest. The build bundles them into the
// page's one script, js/desktop.js, inside one function (forms/web/CMakeLists.txt).
'use strict';

const SVG = 'http://www.w3.org/2000/svg';

function element(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (parent) parent.appendChild(e);
  return e;
}

function svgElement(tag, attributes, parent) {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

function css(rgb) {
  return '#' + (rgb >>> 0).toString(16).padStart(6, '0');
}

class ClassicDesktop {
  // root: the element that is the desktop; taskbar: where minimised windows wait; icon: the
  // program's icon for the title bars.
  constructor(root, taskbar, icon) {
    this.root = root;
    this.taskbar = taskbar;
    this.icon = icon;
    this.windows = [];
    this.active = null;
    this.z = 0;
    this.box = null;  // the message box on screen
    this.taskButtons = new Map();
    this.textWidths = new Map();
    this.keysDown = new Map();  // a key held down -> the window that took its press, or false
    this.interacted = false;
    this.listenAsDesktop();
    this.keyboardWayOut();
    this.prerendered = [...root.querySelectorAll(':scope > .window')];
    this.heardKeys = new Set();
    this.onWindowShown = null;
    document.addEventListener('keyup', (event) => this.heardKeys.delete(event.key));
    document.addEventListener('keydown', (event) => this.keyDown(event));
    document.addEventListener('keyup', (event) => {
      // The release goes where the press went: Space clicks there, if the layer says so.
      const w = this.keysDown.get(event.code);
      this.keysDown.delete(event.code);
      if (w && event.key in KEYS) w.events.key(KEYS[event.key], false, event.shiftKey ? SHIFT : 0);
      // A focused button would click itself on this: the click is the layer's to decide.
      if (event.key === ' ' && this.windowOf(event.target)) event.preventDefault();
    });
    window.addEventListener('blur', () => this.keysDown.clear());
    this.watchWorkArea();
    keepDevicePixel();
  }

  // --- The work area: the desktop above the task bar, in whole pixels ---
  workArea() {
    const r = this.root.getBoundingClientRect();
    return this.area = { width: Math.floor(r.width), height: Math.floor(r.height) };
  }
  // The page resized, a phone turned: maximised windows fill the desktop again, the others
  // are placed anew by the layer's rule if their title bars left it. A desktop laid out for a
  // moment with no room at all (Chromium does so while it takes a screenshot) is no place to
  // move windows to.
  watchWorkArea() {
    this.area = null;
    new ResizeObserver(() => {
      const was = this.area;
      const r = this.root.getBoundingClientRect();
      if (Math.floor(r.width) <= 0 || Math.floor(r.height) <= 0) return;
      const now = this.workArea();
      if (!was || (was.width === now.width && was.height === now.height)) return;
      this.fitScrolling();
      for (const w of this.windows) {
        if (w.maximised) w.fitDesktop();
        else w.events.workAreaChanged();
      }
    }).observe(this.root);
  }

  // A window of a fixed size larger than the desktop (a page zoomed to 400 %) can only be
  // reached whole by scrolling: the desktop then scrolls, as a page does, and otherwise not.
  fitScrolling() {
    const area = this.area || this.workArea();
    const tooLarge = this.windows.some((w) => w.shown && !w.minimised && !w.sizeable &&
                                              (w.outerWidth() > area.width || w.outerHeight() > area.height));
    this.root.classList.toggle('scrolls', tooLarge);
  }

  createWindow(options, events) {
    const w = new ClassicWindow(this, options, events, this.takePrerendered(options.caption));
    this.windows.push(w);
    if (!w.element.isConnected) this.root.appendChild(w.element);
    return w;
  }
  removeWindow(w) {
    this.windows = this.windows.filter((x) => x !== w);
    w.remove();
    this.showKeysHint();
  }

  activate(w) {
    if (this.active && this.active !== w) this.active.element.classList.add('inactive');
    const again = this.active === w;
    this.active = w;
    w.element.classList.remove('inactive');
    if (!again) w.element.style.zIndex = ++this.z;
    if (!w.element.contains(document.activeElement)) w.restoreFocus();
  }
  deactivate(w) {
    if (this.active !== w) return;
    w.element.classList.add('inactive');
    this.active = null;
    const next = this.windows.filter((x) => x !== w && x.shown && !x.minimised).pop();
    if (next) this.activate(next);
  }
  windowOf(node) {
    return this.windows.find((w) => node instanceof Node && w.element.contains(node)) || null;
  }

  taskbarAdd(w, restore) {
    const b = element('button', 'task-button', this.taskbar);
    b.type = 'button';
    b.textContent = w.titleText.textContent;
    markLanguage(b, b.textContent);
    b.addEventListener('click', () => {
      this.taskbarRemove(w);
      restore();
    });
    this.taskButtons.set(w, b);
  }
  taskbarRemove(w) {
    const b = this.taskButtons.get(w);
    if (b) b.remove();
    this.taskButtons.delete(w);
  }

  keyDown(event) {
    // A key held down acts where its press began: its repeats reach no window, message box or
    // button that came up meanwhile.
    const held = this.keysDown.has(event.code);
    const heldHere = this.keysDown.get(event.code);
    if (!held) this.keysDown.set(event.code, false);
    if (held && (!heldHere || this.box)) {
      if ((event.key in KEYS || event.key === 'Escape') && (this.box || this.windowOf(event.target))) event.preventDefault();
      return;
    }
    if (this.box) {
      if (event.key === 'Enter' || event.key === ' ' || event.key === 'Escape') {
        event.preventDefault();
        this.box.close();
      } else if (event.key === 'Tab') {
        event.preventDefault();
      }
      return;
    }
    if (this.pressedBeforeProgram(event)) {
      if (event.key === ' ' || event.key === 'Enter') event.preventDefault();
      return;
    }
    // Alt+Space opens the active window's system menu.
    if (event.altKey && (event.code === 'Space' || event.key === ' ') && !event.ctrlKey && !event.metaKey && this.active &&
        this.active.shown && !this.active.minimised) {
      event.preventDefault();
      this.active.menu.open();
      return;
    }
    // Other keys with Alt, Ctrl or Meta belong to the browser (Alt+F4, Ctrl+W, Ctrl+Tab).
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // The keyboard is the active window's while the focus is in it or nowhere in particular;
    // on the task bar and elsewhere on the page the keys are the page's.
    const focus = document.activeElement;
    const w = this.windowOf(focus) || (!focus || focus === document.body ? this.active : null);
    if (!w || !w.shown || w.minimised) return;
    if (event.key === 'Escape') {
      if (this.leaveWindow()) event.preventDefault();
      return;
    }
    if (!(event.key in KEYS)) return;
    this.keysDown.set(event.code, w);
    if (w.events.key(KEYS[event.key], true, event.shiftKey ? SHIFT : 0)) event.preventDefault();
  }

  // --- The keyboard's way in and out of the windows ---
  // Tab cycles through a window's tab stops as on the desktop; Esc leaves the window for the
  // task bar, from where Tab goes on to the browser's own controls. The page says so beside
  // the task bar, and each window names that line as its description. A window is itself a
  // tab stop before the task bar: reached by Tab or Shift+Tab, it hands the focus on to its
  // focused button.
  keyboardWayOut() {
    const bar = this.taskbar.closest('.taskbar') || this.taskbar.parentElement;
    this.wayOut = bar;
    const hint = this.keysHint = element('span', 'keys-hint', null);
    hint.id = 'keys-hint';
    hint.textContent = 'Esc leaves the window for the task bar, Alt+Space opens its menu';
    hint.hidden = true;
    bar.appendChild(hint);
    // Shown while a window is up; on a touch screen once a key says a keyboard is there.
    document.addEventListener('keydown', () => bar.classList.add('keyboard'), true);
  }
  showKeysHint() {
    this.keysHint.hidden = !this.windows.some((w) => w.shown);
  }
  keyboardWayIn(w) {
    const root = w.element;
    root.tabIndex = 0;
    root.setAttribute('aria-describedby', this.keysHint.id);
    root.addEventListener('focus', (event) => {
      if (event.target !== root) return;
      this.activate(w);
      // Moved on once the browser has finished moving the focus here. (Firefox may not tell
      // of the focus at all: a key on the window then still reaches its focused control.)
      Promise.resolve().then(() => { if (document.activeElement === root) w.restoreFocus(); });
    });
  }
  leaveWindow() {
    const first = [...this.wayOut.querySelectorAll('a[href], button')]
      .find((e) => !e.hidden && !e.disabled && e.getClientRects().length);
    if (!first) return false;
    first.focus();
    return true;
  }

  // --- Measuring captions ---
  // Where the stylesheet draws a focused button's dotted rectangle, in pixels from its edges.
  focusInset() {
    return Math.round(parseFloat(getComputedStyle(this.root).getPropertyValue('--focus-inset')));
  }
  // The width of a line of text in a font (a window's client style) and language (which
  // picks a browser's minimum font size) at a size, rounded up. Measured out of sight, so that
  // a window need not show; each text, font, language and size once.
  textWidth(font, pixels, text, lang) {
    const key = [font.fontFamily, font.fontStretch, font.fontWeight, font.fontStyle, lang, pixels, text].join('|');
    let width = this.textWidths.get(key);
    if (width === undefined) this.textWidths.set(key, width = Math.ceil(this.measured(font, pixels, text, lang)));
    return width;
  }
  // The least size the browser draws text at in a font and language: its minimum font size, or
  // 1 without one. The style does not say so (Firefox gives the size asked for, and draws a
  // larger one), so it is taken from the drawn width of a text asked for at one pixel against
  // its width at a size above any minimum.
  leastTextSize(font, lang) {
    const key = [font.fontFamily, font.fontStretch, font.fontWeight, font.fontStyle, lang, 'least'].join('|');
    let size = this.textWidths.get(key);
    if (size === undefined) {
      const text = 'ННННННННННHHHHHHHHHH', large = 500;
      size = Math.max(1, Math.round(large * this.measured(font, 1, text, lang) / this.measured(font, large, text, lang)));
      this.textWidths.set(key, size);
    }
    return size;
  }
  measured(font, pixels, text, lang) {
    if (!this.measure) this.measure = element('span', 'text-measure', this.root);
    const s = this.measure.style;
    s.fontFamily = font.fontFamily;
    s.fontStretch = font.fontStretch;
    s.fontWeight = font.fontWeight;
    s.fontStyle = font.fontStyle;
    s.fontSize = pixels + 'px';
    if (lang) this.measure.lang = lang;
    else this.measure.removeAttribute('lang');
    this.measure.textContent = text;
    return this.measure.getBoundingClientRect().width;
  }

  // The keys held down now (KeyboardEvent.code).
  heldKeys() {
    return [...this.keysDown.keys()];
  }

  // --- Focus on a page inside another page ---
  // The program takes the keyboard focus on its own (at start, when a window shows) only on
  // a page of its own, or once the user has pressed a key or the pointer on it, or moved the
  // focus into it: framed in another page, it leaves the focus where that page put it.
  mayTakeFocus() {
    return this.interacted || window.top === window || document.hasFocus();
  }

  // --- The page as a desktop rather than a document ---
  // No browser context menu over the windows and the desktop, and no dragging of their
  // pictures (the stylesheets keep their text from being selected). Any press of a key or the
  // pointer on the page counts as the user turning to it (mayTakeFocus).
  listenAsDesktop() {
    const interact = () => { this.interacted = true; };
    window.addEventListener('pointerdown', interact, true);
    window.addEventListener('keydown', interact, true);
    this.root.addEventListener('contextmenu', (event) => event.preventDefault());
    this.root.addEventListener('dragstart', (event) => event.preventDefault());
  }

  // --- Until the program runs ---
  // Busy: the desktop and the windows drawn before the program ran say so (aria-busy; the
  // stylesheet shows the busy cursor and lets them take no pointer input).
  setLoading(loading) {
    for (const e of [this.root, ...this.root.querySelectorAll(':scope > .window')]) {
      if (loading) e.setAttribute('aria-busy', 'true');
      else e.removeAttribute('aria-busy');
    }
  }
  loading() {
    return this.root.getAttribute('aria-busy') === 'true';
  }
  windowShown(w) {
    this.showKeysHint();
    this.fitScrolling();
    if (this.onWindowShown) this.onWindowShown(w);
  }
  // The drawn window with this caption, for the program's window to take over, or null.
  takePrerendered(caption) {
    const i = this.prerendered.findIndex((e) => e.getAttribute('aria-label') === caption);
    return i < 0 ? null : this.prerendered.splice(i, 1)[0];
  }
  // The program has made its first windows (or will make none): what they did not take over
  // goes.
  settle() {
    for (const w of this.windows) {
      if (w.adoption) w.adoption.finish();
      w.adoption = null;
    }
    for (const e of this.prerendered) e.remove();
    this.prerendered = [];
  }
  // A key pressed while the program loaded was not the program's: neither it nor its repeats
  // once the program runs act on a window, so that no press acts in half.
  pressedBeforeProgram(event) {
    if (this.loading()) return this.root.contains(event.target) || event.target === document.body;
    if (!event.repeat) this.heardKeys.add(event.key);
    return !this.heardKeys.has(event.key);
  }
  // A classic message box (error_box.js); false while another one is up.
  messageBox(title, text, onClose) {
    return messageBox(this, title, text, onClose);
  }
}

window.ClassicDesktop = ClassicDesktop;
