// The page as a classic desktop: windows with a raised frame and a title bar, moved by the
// title bar, resized by their edges, maximised, minimised to the task bar and closed by their
// border icons; message boxes; and the keyboard routed to the active window. It knows nothing
// of the programs: the backend (library.js) makes windows here and hears what the user does
// through the events it hands over.
'use strict';

(function () {
  const SVG = 'http://www.w3.org/2000/svg';
  // The layer's shift state bits.
  const SHIFT = 1, ALT = 2, CTRL = 4, LEFT = 8, RIGHT = 16, MIDDLE = 32;
  // Border icons.
  const SYSTEM_MENU = 1, MINIMIZE = 2, MAXIMIZE = 4;
  // Keys the layer interprets: Tab, Space, Enter.
  const KEYS = { Tab: 0, ' ': 1, Enter: 2 };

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

  function shiftOf(event) {
    let s = 0;
    if (event.shiftKey) s |= SHIFT;
    if (event.altKey) s |= ALT;
    if (event.ctrlKey) s |= CTRL;
    if (event.buttons & 1) s |= LEFT;
    if (event.buttons & 2) s |= RIGHT;
    if (event.buttons & 4) s |= MIDDLE;
    return s;
  }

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

  // A window's system menu, as the classic desktop opens it from the title bar's icon or with
  // Alt+Space: Restore, Minimise, Maximise and Close, each greyed where the window cannot do it
  // now. The arrow keys move through it, Enter or a letter chooses, Esc or a press elsewhere
  // closes it and gives the focus back.
  const MENU_ITEMS = [
    ['restore', '&Restore', (w) => !!w.maximised, (w) => w.toggleMaximised()],
    ['minimise', 'Mi&nimise', (w) => w.minButton && !w.minButton.disabled, (w) => w.minimise()],
    ['maximise', 'Ma&ximise', (w) => w.maxButton && !w.maxButton.disabled && !w.maximised, (w) => w.toggleMaximised()],
    null,
    ['close', '&Close', () => true, (w) => w.events.close()],
  ];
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
        setCaption(item, caption);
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

  function setGlyph(button, kind) {
    button.querySelector('path').setAttribute('d', GLYPHS[kind]);
  }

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
    const now = target.childNodes, next = drawn.childNodes;
    if (now.length === next.length && [...now].every((n, i) => n.isEqualNode(next[i]))) return;
    target.replaceChildren(drawn);
  }

  // The markup of a window drawn at build time from its program's first frame (the page's HTML
  // carries it). The program's window takes those very elements over, part by part in the order
  // it makes them, and sets on them what it would set on new ones, which they already show: the
  // frame on the screen stays as it is. Until then an element's style is a rule of the page's
  // stylesheet for its mark (data-prerendered), which goes when the element is taken over. A
  // part not found where it should be is made anew, and what no part took over goes once the
  // program has made its first windows (finish).
  class Prerendered {
    constructor(root) {
      this.root = root;
      this.taken = new Set();
      this.next = new Map();  // parent -> its next child to take
    }
    // The element for a part (its tag, and the first of its classes), or null; without a
    // parent, the window.
    take(tag, className, parent) {
      const e = !parent ? this.root : this.next.has(parent) ? this.next.get(parent) : parent.firstElementChild;
      const kind = className && className.split(' ')[0];
      if (!e || e.localName !== tag || (kind && !e.classList.contains(kind))) return null;
      if (parent) this.next.set(parent, e.nextElementSibling);
      this.taken.add(e);
      e.removeAttribute('data-prerendered');
      return e;
    }
    finish() {
      for (const e of [...this.root.querySelectorAll('*')]) {
        // A caption's letters are its element's own.
        if (!this.taken.has(e) && !e.parentElement.closest('.title-text, button.push')) e.remove();
      }
    }
  }

  class ClassicWindow {
    // adopted: the window's markup drawn before the program ran, or null.
    constructor(desktop, options, events, adopted) {
      this.desktop = desktop;
      this.events = events;
      this.side = options.frameSide;
      this.top = options.frameTop;
      this.sizeable = options.sizeable;
      this.icons = options.icons;
      this.left = options.left;
      this.topEdge = options.top;
      this.clientWidth = options.clientWidth;
      this.clientHeight = options.clientHeight;
      // The smallest frame the layer shows a window at, and a user can drag it to.
      this.minWidth = options.minWidth;
      this.minHeight = options.minHeight;
      this.maximised = null;  // the rectangle to restore, while maximised
      this.minimised = false;
      this.shown = false;
      this.adoption = adopted ? new Prerendered(adopted) : null;
      const make = this.part.bind(this);

      const root = this.element = make('div', 'window', null);
      root.className = 'window inactive' + (this.sizeable ? ' sizeable' : '') + (this.top === 0 ? ' borderless' : '');
      root.setAttribute('role', 'dialog');
      desktop.keyboardWayIn(this);
      root.hidden = true;
      root.style.padding = this.side + 'px';
      root.style.setProperty('--min-width', this.minWidth + 'px');
      root.style.setProperty('--min-height', this.minHeight + 'px');

      const bar = this.titleBar = make('div', 'title-bar', root);
      this.menu = new SystemMenu(this);
      if (options.icons & SYSTEM_MENU && desktop.icon) {
        const icon = titleIcon(desktop.icon, bar, make);
        icon.addEventListener('click', () => (this.menu.isOpen() ? this.menu.close() : this.menu.open()));
        // A double click on the icon closes the window, as on the classic desktop.
        icon.addEventListener('dblclick', (event) => {
          event.stopPropagation();
          this.menu.close(null);
          this.events.close();
        });
      }
      this.titleText = make('span', 'title-text', bar);
      const controls = make('span', 'title-buttons', bar);
      if (options.icons & SYSTEM_MENU && options.icons & (MINIMIZE | MAXIMIZE)) {
        const min = this.minButton = titleButton('minimise', 'Minimise', controls, make);
        min.disabled = !(options.icons & MINIMIZE);
        min.addEventListener('click', () => this.minimise());
        this.maxButton = titleButton('maximise', 'Maximise', controls, make);
        this.maxButton.disabled = !(options.icons & MAXIMIZE);
        this.maxButton.addEventListener('click', () => this.toggleMaximised());
      }
      if (options.icons & SYSTEM_MENU) {
        const close = titleButton('close', 'Close', controls, make);
        close.addEventListener('click', () => this.events.close());
      }

      const client = this.client = make('div', 'client', root);
      client.style.background = css(options.face);
      this.shapes = make('svg', 'shapes', client, { class: 'shapes', 'aria-hidden': 'true' });
      this.shapeElements = new Map();

      this.setCaption(options.caption);
      this.applyFrame();
      this.applyBounds();
      this.listen();
      this.listenToTouch();
      if (this.sizeable) this.addGrips();
    }

    // A part of the window: made anew, or taken over from the markup drawn before the program
    // ran. attributes: for an SVG element.
    part(tag, className, parent, attributes) {
      if (this.adoption) {
        const e = this.adoption.take(tag, className, parent);
        if (e) return e;
      }
      return newPart(tag, className, parent, attributes);
    }

    // --- What the backend sets ---
    setCaption(caption) {
      if (this.titleText.textContent !== caption) this.titleText.textContent = caption;
      markLanguage(this.titleText, caption);
      this.element.setAttribute('aria-label', caption);
    }
    place(left, top) {
      this.left = left;
      this.topEdge = top;
      this.applyBounds();
    }
    setClientSize(width, height) {
      this.clientWidth = width;
      this.clientHeight = height;
      this.applyBounds();
    }
    setVisible(visible) {
      this.shown = visible;
      this.element.hidden = !visible || this.minimised;
      if (!visible) this.desktop.taskbarRemove(this);
      if (visible && !this.minimised) this.desktop.activate(this);
      if (!visible) this.desktop.deactivate(this);
      if (visible) this.desktop.windowShown(this);
      else this.desktop.showKeysHint();
    }
    setFont(name, pixels, bold, italic, rgb) {
      const s = this.client.style;
      // Where the classic face is missing, the condensed sans face stands in: it fits captions
      // in the buttons that were sized for the classic one.
      s.fontFamily = '"' + name + '", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", "Liberation Sans", Arial, sans-serif';
      s.fontStretch = 'condensed';
      s.fontSize = pixels + 'px';
      s.fontWeight = bold ? 'bold' : 'normal';
      s.fontStyle = italic ? 'italic' : 'normal';
      s.color = css(rgb);
    }
    // A figure in its box, its pen drawn inside the box; colours -1 for none.
    shape(name, ellipse, left, top, width, height, pen, penRgb, brushRgb, visible) {
      let e = this.shapeElements.get(name);
      const tag = ellipse ? 'ellipse' : 'rect';
      if (!e || e.tagName !== tag) {
        const fresh = !e && this.adoption && this.adoption.take(tag, null, this.shapes) || svgElement(tag, {}, null);
        if (e) e.replaceWith(fresh); else if (!fresh.isConnected) this.shapes.appendChild(fresh);
        this.shapeElements.set(name, e = fresh);
      }
      const inset = pen / 2;
      const w = Math.max(width - pen, 0), h = Math.max(height - pen, 0);
      if (ellipse) {
        e.setAttribute('cx', left + width / 2);
        e.setAttribute('cy', top + height / 2);
        e.setAttribute('rx', w / 2);
        e.setAttribute('ry', h / 2);
      } else {
        e.setAttribute('x', left + inset);
        e.setAttribute('y', top + inset);
        e.setAttribute('width', w);
        e.setAttribute('height', h);
        e.setAttribute('shape-rendering', 'crispEdges');
      }
      e.setAttribute('fill', brushRgb < 0 ? 'none' : css(brushRgb));
      e.setAttribute('stroke', penRgb < 0 ? 'none' : css(penRgb));
      e.setAttribute('stroke-width', pen);
      e.style.display = visible ? '' : 'none';
    }
    // A push button in the client area: a real <button>, its caption the text.
    addButton(caption, left, top, width, height, visible, enabled, isDefault, rgb, events) {
      const b = this.part('button', 'push', this.client);
      b.type = 'button';
      b.tabIndex = -1;  // Tab is the layer's
      b.setAttribute('elementtiming', 'button');
      b.style.color = css(rgb);
      setCaption(b, caption);
      this.placeButton(b, left, top, width, height);
      b.hidden = !visible;
      b.disabled = !enabled;
      b.classList.toggle('default', isDefault);
      b.addEventListener('click', () => events.click());
      b.addEventListener('focus', () => {
        this.focusTarget = b;
        if (!this.focusing) events.focus();
      });
      return b;
    }
    placeButton(b, left, top, width, height) {
      const s = b.style;
      s.left = left + 'px';
      s.top = top + 'px';
      s.width = width + 'px';
      s.height = height + 'px';
    }
    setButtonVisible(b, visible) {
      b.hidden = !visible;
    }
    setButtonCaption(b, caption) {
      setCaption(b, caption);
    }
    // The caption's width at a size in the window's font, and the size it is drawn at: the
    // backend picks the size by the layer's rule.
    captionWidth(b, pixels) {
      return this.desktop.textWidth(this.client.style, pixels, b.textContent);
    }
    setCaptionSize(b, pixels) {
      b.style.fontSize = pixels + 'px';
    }
    // The layer moved the keyboard focus: it stays with the button while the window is away.
    focusButton(b) {
      this.focusTarget = b;
      this.restoreFocus();
    }
    restoreFocus() {
      const b = this.focusTarget;
      if (!b || !b.isConnected || this.element.hidden || !this.desktop.mayTakeFocus()) return;
      this.focusing = true;
      b.focus({ preventScroll: true });
      this.focusing = false;
    }
    remove() {
      this.desktop.taskbarRemove(this);
      this.desktop.deactivate(this);
      this.element.remove();
    }

    // --- Geometry: the frame's outer rectangle from the client size ---
    outerWidth() { return this.clientWidth + 2 * this.side; }
    outerHeight() { return this.clientHeight + this.top + this.side; }
    // The title bar and the client area fill the frame's inside, whatever its size.
    applyFrame() {
      const t = this.titleBar.style;
      t.left = t.right = t.top = this.side + 'px';
      t.height = (this.top - this.side) + 'px';
      const c = this.client.style;
      c.left = c.right = c.bottom = this.side + 'px';
      c.top = this.top + 'px';
    }
    applyBounds() {
      this.element.classList.remove('placed');
      const s = this.element.style;
      s.left = this.left + 'px';
      s.top = this.topEdge + 'px';
      s.width = this.outerWidth() + 'px';
      s.height = this.outerHeight() + 'px';
      this.desktop.fitScrolling();
    }
    // --- Where the window stands: the backend asks the layer's placement rule ---
    // Shown where the rule puts it, drawn by the stylesheet's form of the rule (.window.placed)
    // from the bounds it had so far: the same place and size as the numbers given here, and a
    // page can draw it so from its markup alone. It keeps to that form until it is moved or
    // resized.
    placeOnArea(left, top, clientWidth, clientHeight) {
      const s = this.element.style;
      s.setProperty('--left', this.left + 'px');
      s.setProperty('--top', this.topEdge + 'px');
      s.setProperty('--width', this.outerWidth() + 'px');
      s.setProperty('--height', this.outerHeight() + 'px');
      s.left = s.top = s.width = s.height = '';
      this.element.classList.add('placed');
      this.left = left;
      this.topEdge = top;
      this.clientWidth = clientWidth;
      this.clientHeight = clientHeight;
      this.desktop.fitScrolling();
    }
    setBounds(left, top, clientWidth, clientHeight) {
      this.left = left;
      this.topEdge = top;
      this.clientWidth = clientWidth;
      this.clientHeight = clientHeight;
      this.applyBounds();
    }

    // The user moved or resized the window: the layer hears of it.
    userBounds(left, top, clientWidth, clientHeight) {
      const moved = left !== this.left || top !== this.topEdge;
      const sized = clientWidth !== this.clientWidth || clientHeight !== this.clientHeight;
      this.left = left;
      this.topEdge = top;
      this.clientWidth = clientWidth;
      this.clientHeight = clientHeight;
      this.applyBounds();
      if (moved) this.events.moved(left, top);
      if (sized) this.events.resized(clientWidth, clientHeight);
    }

    toggleMaximised() {
      if (this.maximised) {
        const r = this.maximised;
        this.maximised = null;
        setGlyph(this.maxButton, 'maximise');
        this.maxButton.setAttribute('aria-label', 'Maximise');
        this.element.classList.remove('maximised');
        this.userBounds(r.left, r.top, r.clientWidth, r.clientHeight);
      } else {
        this.maximised = { left: this.left, top: this.topEdge, clientWidth: this.clientWidth, clientHeight: this.clientHeight };
        setGlyph(this.maxButton, 'restore');
        this.maxButton.setAttribute('aria-label', 'Restore');
        this.element.classList.add('maximised');
        this.fitDesktop();
      }
    }
    fitDesktop() {
      const area = this.desktop.root;
      this.userBounds(0, 0, Math.max(area.clientWidth - 2 * this.side, 0),
                      Math.max(area.clientHeight - this.top - this.side, 0));
    }
    minimise() {
      this.minimised = true;
      this.element.hidden = true;
      this.desktop.deactivate(this);
      this.desktop.taskbarAdd(this, () => {
        this.minimised = false;
        this.element.hidden = !this.shown;
        if (this.shown) this.desktop.activate(this);
      });
    }

    // --- Input ---
    listen() {
      const client = this.client;
      client.addEventListener('pointermove', (event) => {
        const box = client.getBoundingClientRect();
        const all = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
        for (const e of all.length ? all : [event]) {
          this.events.pointer(Math.floor(e.clientX - box.left), Math.floor(e.clientY - box.top), shiftOf(e));
        }
      });
      client.addEventListener('pointerleave', () => this.events.pointerLeft());
      // A press anywhere but on a push button leaves the keyboard focus where it is.
      this.element.addEventListener('mousedown', (event) => {
        if (!event.target.closest('button.push')) event.preventDefault();
      });
      this.element.addEventListener('pointerdown', () => this.desktop.activate(this), true);
      this.titleBar.addEventListener('dblclick', (event) => {
        if (!event.target.closest('button') && this.maxButton && !this.maxButton.disabled) this.toggleMaximised();
      });
      if (this.top === 0) return;  // no title bar to drag
      // Where the title bar may go is the layer's rule: the backend places the window.
      this.drag(this.titleBar, (start, dx, dy) => {
        if (!this.maximised) this.events.dragged(start.left + dx, start.top + dy);
      });
    }

    // --- A finger as the pointer ---
    // As on a classic desktop's touch screen, a finger is the pointer: it moves to where it
    // touches before it presses, and moves on as it slides over the client area (the page
    // neither pans nor zooms there, see classic.css). The press then lands on what stands under
    // the finger after that move, as the browsers aim a tap's click: a push button that jumped
    // away is not clicked, one held in place by an edge is. A long press opens no context menu.
    // Mouse and pen are left as they are.
    listenToTouch() {
      const client = this.client;
      let lastPointer = '';
      this.element.addEventListener('pointerdown', (event) => { lastPointer = event.pointerType; }, true);
      client.addEventListener('pointerdown', (event) => {
        if (event.pointerType !== 'touch') return;
        // Like a mouse's, the finger's moves go to what is under it, so that the window hears
        // it leave when it slides out.
        if (event.target.hasPointerCapture(event.pointerId)) event.target.releasePointerCapture(event.pointerId);
        const box = client.getBoundingClientRect();
        this.events.pointer(Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top),
                            shiftOf(event) & ~LEFT);
      }, true);
      this.element.addEventListener('contextmenu', (event) => {
        if ((event.pointerType || lastPointer) === 'touch') event.preventDefault();
      });
    }

    // Follows the pointer from a press on handle until it is let go.
    drag(handle, move) {
      handle.addEventListener('pointerdown', (event) => {
        if (event.button !== 0 || event.target.closest('button, .title-icon')) return;
        event.preventDefault();
        handle.setPointerCapture(event.pointerId);
        const start = { x: event.clientX, y: event.clientY, left: this.left, top: this.topEdge,
                        clientWidth: this.clientWidth, clientHeight: this.clientHeight };
        const onMove = (e) => move(start, Math.round(e.clientX - start.x), Math.round(e.clientY - start.y));
        const onUp = () => {
          handle.removeEventListener('pointermove', onMove);
          handle.removeEventListener('pointerup', onUp);
          handle.removeEventListener('pointercancel', onUp);
        };
        handle.addEventListener('pointermove', onMove);
        handle.addEventListener('pointerup', onUp);
        handle.addEventListener('pointercancel', onUp);
      });
    }

    // Handles on the frame's edges and corners of a sizeable window.
    addGrips() {
      for (const edges of ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw']) {
        const grip = this.part('div', 'grip grip-' + edges, this.element);
        grip.style.setProperty('--frame', this.side + 'px');
        this.drag(grip, (start, dx, dy) => {
          if (this.maximised) return;
          const minClient = this.minWidth - 2 * this.side;
          const minClientHeight = this.minHeight - this.top - this.side;
          let { left, top, clientWidth: w, clientHeight: h } = start;
          if (edges.includes('e')) w = Math.max(start.clientWidth + dx, minClient);
          if (edges.includes('s')) h = Math.max(start.clientHeight + dy, minClientHeight);
          if (edges.includes('w')) {
            w = Math.max(start.clientWidth - dx, minClient);
            left = start.left + start.clientWidth - w;
          }
          if (edges.includes('n')) {
            h = Math.max(start.clientHeight - dy, minClientHeight);
            top = start.top + start.clientHeight - h;
          }
          this.userBounds(left, top, w, h);
        });
      }
    }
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
          this.active.shown && !this.active.minimised && this.active.top > 0 && this.active.icons & SYSTEM_MENU) {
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
    // The width of a line of text in a font (a window's client style) at a size, rounded up.
    // Measured out of sight, so that a window need not show; each text, font and size once.
    textWidth(font, pixels, text) {
      const key = [font.fontFamily, font.fontStretch, font.fontWeight, font.fontStyle, pixels, text].join('|');
      let width = this.textWidths.get(key);
      if (width !== undefined) return width;
      if (!this.measure) this.measure = element('span', 'text-measure', this.root);
      const s = this.measure.style;
      s.fontFamily = font.fontFamily;
      s.fontStretch = font.fontStretch;
      s.fontWeight = font.fontWeight;
      s.fontStyle = font.fontStyle;
      s.fontSize = pixels + 'px';
      this.measure.textContent = text;
      width = Math.ceil(this.measure.getBoundingClientRect().width);
      this.textWidths.set(key, width);
      return width;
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

    // A classic message box: the caption, an error sign, the text and OK. One at a time: while
    // one is up, another is not shown (returns false). onClose runs once it is dismissed.
    messageBox(title, text, onClose) {
      if (this.box) return false;
      const shade = element('div', 'modal-shade', this.root);
      shade.style.zIndex = ++this.z;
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
      p.id = 'message-text-' + this.z;
      p.textContent = text;
      markLanguage(p, text);
      w.setAttribute('aria-describedby', p.id);
      const row = element('div', 'message-buttons', w);
      const ok = element('button', 'default', row);
      ok.type = 'button';
      ok.textContent = 'OK';
      const focusBefore = document.activeElement;
      const close = () => {
        shade.remove();
        this.box = null;
        if (focusBefore && focusBefore.isConnected) focusBefore.focus({ preventScroll: true });
        if (onClose) onClose();
      };
      ok.addEventListener('click', close);
      closeBox.addEventListener('click', close);
      this.box = { close, element: w };
      if (this.mayTakeFocus()) ok.focus({ preventScroll: true });
      return true;
    }
  }

  window.ClassicDesktop = ClassicDesktop;
})();
