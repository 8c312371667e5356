// The page's desktop (bundled into js/desktop.js): a classic window, drawn into the page or taken
// over from the markup drawn at build time.
'use strict';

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
    root.className = 'window inactive' + (this.sizeable ? ' sizeable' : '');
    root.setAttribute('role', 'dialog');
    desktop.keyboardWayIn(this);
    root.hidden = true;
    root.style.padding = this.side + 'px';
    root.style.setProperty('--min-width', this.minWidth + 'px');
    root.style.setProperty('--min-height', this.minHeight + 'px');

    const bar = this.titleBar = make('div', 'title-bar', root);
    this.menu = new SystemMenu(this);
    // Every window has the system menu and its close box; the minimise and maximise boxes come
    // together, and the traffic light has neither.
    if (desktop.icon) {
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
    if (options.icons & MAXIMIZE) {
      this.minButton = titleButton('minimise', 'Minimise', controls, make);
      this.minButton.addEventListener('click', () => this.minimise());
      this.maxButton = titleButton('maximise', 'Maximise', controls, make);
      this.maxButton.addEventListener('click', () => this.toggleMaximised());
    }
    const close = titleButton('close', 'Close', controls, make);
    close.addEventListener('click', () => this.events.close());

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
  setFont(pixels, rgb) {
    const s = this.client.style;
    // The layouts' face, "MS Sans Serif"; where it is missing, the condensed sans face stands in:
    // it fits captions in the buttons that were sized for the classic one.
    s.fontFamily = '"MS Sans Serif", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", "Liberation Sans", Arial, sans-serif';
    s.fontStretch = 'condensed';
    s.fontSize = pixels + 'px';
    s.color = css(rgb);
  }
  // A circle in its box, its one-pixel pen drawn inside the box; a fill of -1 for none.
  shape(name, left, top, width, height, penRgb, brushRgb, visible) {
    let e = this.shapeElements.get(name);
    if (!e) {
      e = this.adoption && this.adoption.take('ellipse', null, this.shapes) || svgElement('ellipse', {}, this.shapes);
      this.shapeElements.set(name, e);
    }
    const w = Math.max(width - 1, 0), h = Math.max(height - 1, 0);
    e.setAttribute('cx', left + width / 2);
    e.setAttribute('cy', top + height / 2);
    e.setAttribute('rx', w / 2);
    e.setAttribute('ry', h / 2);
    e.setAttribute('fill', brushRgb < 0 ? 'none' : css(brushRgb));
    e.setAttribute('stroke', css(penRgb));
    e.setAttribute('stroke-width', 1);
    e.style.display = visible ? '' : 'none';
  }
  // A push button in the client area: a real <button>, its caption the text.
  addButton(caption, left, top, width, height, visible, enabled, isDefault, rgb, events) {
    const b = this.part('button', 'push', this.client);
    b.type = 'button';
    b.tabIndex = -1;  // Tab is the layer's
    b.setAttribute('elementtiming', 'button');
    b.style.color = css(rgb);
    focusDots(b);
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
    return this.desktop.textWidth(this.client.style, pixels, b.textContent, b.lang);
  }
  leastCaptionSize(b) {
    return this.desktop.leastTextSize(this.client.style, b.lang);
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
      if (!event.target.closest('button') && this.maxButton) this.toggleMaximised();
    });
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
