// Rows of the browser scenarios (scenarios.js) on pages of every size: where the windows stand,
// asked of the layer's placement rule itself (placement.js), and phones and tablets with a finger
// as the pointer.
'use strict';

const assert = require('node:assert/strict');
const { Generator, jump, visiblePart, contains } = require('./programs.js');
const placement = require('./placement.js');

// The windows as their layouts put them, outer bounds at 96 dpi.
const PROGRAMS = {
  Tumbrik: { path: '/Tumbrik.html', caption: 'Form1', resizable: false,
             layout: { left: 155, top: 107, width: 306, height: 224 } },
  Lorvane_1: { path: '/Lorvane_1.html', caption: 'MainForm', resizable: true,
               layout: { left: 192, top: 132, width: 558, height: 378 } },
};

// Pages a window may meet: an ordinary desktop, a small one, 1024 x 700 at 150 % zoom, a phone,
// a frame too small for either window.
const PAGES = [[1024, 700], [800, 600], [683, 467], [360, 640], [200, 150]];
// Phones held upright and turned, and a tablet.
const PHONES = [[360, 640], [390, 844], [844, 390], [768, 1024]];
const BUTTON_AT_96 = { left: 198, top: 115, width: 60, height: 20 };

function outer(w) {
  return { left: w.left, top: w.top, width: w.width, height: w.height };
}

// The frame, and the title bar's ends that do not move the window (its icon, its border icons).
function frameOf(w) {
  return { side: w.client.left - w.left, top: w.client.top - w.top,
           start: w.grip.left - w.left, end: w.left + w.width - w.grip.right };
}

function pick(b) {
  return { left: b.left, top: b.top, width: b.width, height: b.height };
}

function assertWhollyInView(w, area) {
  assert.ok(w.left >= 0 && w.top >= 0 && w.left + w.width <= area.width && w.top + w.height <= area.height,
            `${w.caption} at ${JSON.stringify(outer(w))} is not wholly on the ${area.width} x ${area.height} desktop`);
}

// The stylesheet's form of the rule alone, as a page shows a window before any script has run:
// a bare window element with its layout's bounds, measured on the desktop.
function placedByStylesheet(t, program) {
  const p = PROGRAMS[program];
  return t.page.evaluate((layout, resizable) => {
    const e = document.createElement('div');
    e.className = 'window placed' + (resizable ? ' sizeable' : '');
    for (const k of ['left', 'top', 'width', 'height']) e.style.setProperty('--' + k, layout[k] + 'px');
    document.getElementById('desktop').appendChild(e);
    const r = e.getBoundingClientRect();
    const d = document.getElementById('desktop').getBoundingClientRect();
    e.remove();
    return { left: r.left - d.left, top: r.top - d.top, width: r.width, height: r.height };
  }, p.layout, p.resizable);
}

// Taps the middle of what is seen of Lorvane_1's button, and checks the jump against the
// generator. Returns whether the jump left the button under the finger, so that the press
// landed on it.
async function tapRunaway(t, generator) {
  const w = await t.window('MainForm');
  const b = w.buttons[0];
  const seen = visiblePart(b, w.client.width, w.client.height);
  assert.ok(seen.width >= 4 && seen.height >= 4, 'too little of the button shows to tap it');
  const x = seen.left + Math.floor(seen.width / 2), y = seen.top + Math.floor(seen.height / 2);
  const next = jump(b, generator.next(4), w.width, w.height);
  await t.tap(w.client.left + x, w.client.top + y);
  if (contains(next, x, y)) return true;
  const moved = await t.waitFor(async () => {
    const now = await t.window('MainForm');
    return now && now.buttons[0].left === next.left && now.buttons[0].top === next.top;
  });
  const now = (await t.window('MainForm'))?.buttons[0];
  assert.ok(moved, `a tap at ${x},${y}: the button is at ${now && `${now.left},${now.top}`}, expected ${next.left},${next.top}`);
  return false;
}

// A finger put down beside Lorvane_1's button and slid onto its middle: one jump.
async function slideOntoRunaway(t, generator) {
  const w = await t.window('MainForm');
  const b = w.buttons[0];
  const y = b.top + Math.floor(b.height / 2);
  const fromLeft = b.left >= 40;
  assert.ok(fromLeft || b.left + b.width + 40 < w.client.width, 'no room beside the button to put a finger down');
  const side = fromLeft ? (d) => b.left - d : (d) => b.left + b.width + d;
  const at = (x) => [w.client.left + x, w.client.top + y];
  const next = jump(b, generator.next(4), w.width, w.height);
  await t.slide([at(side(40)), at(side(25)), at(side(10)), at(b.left + Math.floor(b.width / 2))]);
  const moved = await t.waitFor(async () => {
    const now = await t.window('MainForm');
    return now && now.buttons[0].left === next.left && now.buttons[0].top === next.top;
  });
  assert.ok(moved, `a sliding finger: the button did not jump to ${next.left},${next.top}`);
}

async function assertRunning(t) {
  assert.match((await t.taskbar()).status, /running/, 'the program has ended');
}

// Drags the window's title bar with a finger by (dx, dy) and checks it against the rule.
async function dragTitleBar(t, caption, toX, toY) {
  const w = await t.window(caption);
  const area = await t.desktop();
  // The middle of what shows of its caption.
  const x = Math.round((Math.max(w.grip.left, 0) + Math.min(w.grip.right, area.width)) / 2);
  const y = w.top + Math.floor(frameOf(w).top / 2) + 1;
  const wanted = { ...outer(w), left: w.left + toX - x, top: w.top + toY - y };
  const kept = placement.keepTitleBarReachable(wanted, frameOf(w), area);
  await t.slide([[x, y], [(x + toX) >> 1, (y + toY) >> 1], [toX, toY]]);
  const now = await t.window(caption);
  assert.deepEqual(outer(now), kept, `dragged to ${JSON.stringify(wanted)}`);
  assert.ok(placement.titleBarReachable(outer(now), frameOf(now), area));
  return { wanted, kept };
}

const placementRows = Object.entries(PROGRAMS).map(([program, p]) => ({
  name: `${program}: on pages of several sizes its window stands where the layer's rule puts it, drawn so by the stylesheet alone`,
  async run(t) {
    for (const [width, height] of PAGES) {
      await t.page.setViewport({ width, height });
      const w = await t.open(p.path, p.caption);
      const area = await t.desktop();
      const expected = placement.placeOnWorkArea(p.layout, p.resizable, frameOf(w), area);
      assert.deepEqual(outer(w), expected, `on ${width} x ${height}`);
      assert.deepEqual(await placedByStylesheet(t, program), expected, `the stylesheet on ${width} x ${height}`);
      if (width >= 360) assertWhollyInView(w, area);
    }
  },
}));

const phoneRows = PHONES.flatMap(([width, height]) => [
  {
    name: `Tumbrik on a ${width} x ${height} touch screen: in view, no sideways scroll, caught by a tap, a title bar dragged off the page stays reachable`,
    async run(t) {
      await t.phone(width, height);
      let w = await t.open('/Tumbrik.html', 'Form1');
      const area = await t.desktop();
      assertWhollyInView(w, area);
      assert.deepEqual(outer(w), placement.placeOnWorkArea(PROGRAMS.Tumbrik.layout, false, frameOf(w), area));
      assert.equal(await t.sidewaysScroll(), false, 'the page scrolls sideways');
      if (width === 390) {
        await t.waitFor(async () => (await t.window('Form1')).buttons[0].shown);
        await t.keepScreenshot('phone_tumbrik');
      }
      const caught = await t.catchJumping(w, t.tap);
      assert.ok(caught, 'no tap caught the jumping button');
      assert.equal(caught.caption, 'Готово!');
      await assertRunning(t);
      // The task bar by touch: minimised with a tap, back with a tap on its task button.
      const middle = (selector) => t.page.$eval(selector, (e) => {
        const r = e.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      await t.tap(...await middle('#desktop > .window[aria-label="Form1"] .title-button[aria-label="Minimise"]'));
      assert.equal((await t.window('Form1')).shown, false, 'a tap on the minimise box');
      await t.tap(...await middle('#tasks .task-button'));
      assert.ok((await t.window('Form1')).shown, 'a tap on the task button');
      assert.deepEqual(outer(await t.window('Form1')), outer(w), 'it comes back where it was');
      // Up past the page's top-left corner, then down past its bottom-right one.
      for (const [x, y] of [[1, 1], [width - 1, height - 1]]) {
        const { wanted, kept } = await dragTitleBar(t, 'Form1', x, y);
        assert.notDeepEqual(kept, wanted, 'the drag went no farther than the page');
      }
      w = await t.window('Form1');
      assert.ok(w.shown);
      assert.equal(await t.sidewaysScroll(), false, 'a window dragged aside made the page scroll');
    },
  },
  {
    name: `Lorvane_1 on a ${width} x ${height} touch screen: in view, its button jumps from a tap and from a sliding finger, and a press lands where it stands`,
    async run(t) {
      await t.phone(width, height);
      const w = await t.open('/Lorvane_1.html', 'MainForm');
      const area = await t.desktop();
      assertWhollyInView(w, area);
      assert.deepEqual(outer(w), placement.placeOnWorkArea(PROGRAMS.Lorvane_1.layout, true, frameOf(w), area));
      assert.deepEqual(pick(w.buttons[0]), BUTTON_AT_96, 'sizing the window moves no control');
      assert.equal(await t.sidewaysScroll(), false, 'the page scrolls sideways');
      if (width === 390) await t.keepScreenshot('phone_lorvane_1');
      // A long press: the browser's context menu would come with a touch-made contextmenu event.
      const menuRefused = await t.page.evaluate((caption) => {
        const e = new PointerEvent('contextmenu', { pointerType: 'touch', bubbles: true, cancelable: true });
        document.querySelector(`#desktop > .window[aria-label="${caption}"] .client`).dispatchEvent(e);
        return e.defaultPrevented;
      }, w.caption);
      assert.ok(menuRefused, 'a long press over the window opens the context menu');
      // The generator's first draws take the button right, away from the finger: the press
      // lands on the window, and the program runs on.
      const generator = new Generator();
      assert.equal(await tapRunaway(t, generator), false);
      await assertRunning(t);
      await slideOntoRunaway(t, generator);
      await assertRunning(t);
      // More taps, each jump within the window's new outer size, until one is held by an edge
      // with the button still under the finger: that press lands on it and ends the program.
      for (let i = 0; i < 40; ++i) {
        if (await tapRunaway(t, generator)) {
          await t.ended(0);
          return;
        }
        await assertRunning(t);
      }
    },
  },
]);

const turnedRows = Object.entries(PROGRAMS).map(([program, p]) => ({
  name: `${program}: a phone turned and the page resized while it runs: a window that no longer fits, or whose title bar left the page, is placed anew`,
  async run(t) {
    await t.phone(390, 844);
    await t.open(p.path, p.caption);
    await t.page.evaluate(() => { window.sameRun = true; });
    // Moved low by the user, so that turning the phone takes its title bar off the page.
    await dragTitleBar(t, p.caption, 100, 460);
    let was = await t.desktop();
    for (const [width, height] of [[844, 390], [390, 844], [360, 640], [200, 150], [1024, 700]]) {
      const before = outer(await t.window(p.caption));
      await t.phone(width, height);
      const area = await t.waitFor(async () => {
        const a = await t.desktop();
        return a.width === width ? a : null;
      });
      const w = await t.window(p.caption);
      // A size the page forced on it is undone as far as the page lets; else the rule for a
      // window that has its own size.
      const own = { ...before, width: p.layout.width, height: p.layout.height };
      const expected = JSON.stringify(own) !== JSON.stringify(before)
        ? placement.placeOnWorkArea(own, p.resizable, frameOf(w), area)
        : placement.afterWorkAreaChange(before, p.resizable, frameOf(w), was, area);
      was = area;
      assert.ok(await t.waitFor(async () => JSON.stringify(outer(await t.window(p.caption))) === JSON.stringify(expected)),
                `turned to ${width} x ${height}: ${JSON.stringify(outer(await t.window(p.caption)))}, expected ${JSON.stringify(expected)}`);
      assert.ok(placement.titleBarReachable(expected, frameOf(w), area));
      // Turned to landscape the low window's title bar is off the page; turned back, the window
      // placed in landscape shows wholly again.
      if (width === 844) assert.notDeepEqual(expected, before, 'the turn left the title bar in reach');
      if (width === 390) assertWhollyInView(await t.window(p.caption), area);
      assert.ok(await t.page.evaluate(() => window.sameRun), 'the page was loaded again');
      await assertRunning(t);
    }
    if (program !== 'Lorvane_1') return;
    // The layer heard of the window's size (its own again on the large page): the button's
    // jumps are pulled back inside it, and one held by an edge under the finger takes the press.
    const generator = new Generator();
    for (let i = 0; i < 40; ++i) {
      if (await tapRunaway(t, generator)) {
        await t.ended(0);
        return;
      }
    }
    assert.fail('no jump was held by an edge');
  },
}));

module.exports = { placementRows, phoneRows, turnedRows };
