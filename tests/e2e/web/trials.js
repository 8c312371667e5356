// Rows of the browser scenarios (browsers.test.js) from trials of the page as a hostile tester
// would run it: windows taken to the page's edges, pages that shrink and grow, phones turned.
'use strict';

const assert = require('node:assert/strict');

function outer(w) {
  return { left: w.left, top: w.top, width: w.width, height: w.height };
}

// How much of a window's caption (its title bar less the icon and the border icons) shows on
// the desktop, across.
function captionInView(w, area) {
  return Math.min(w.grip.right, area.width) - Math.max(w.grip.left, 0);
}

function middleOfCaptionInView(w, area) {
  return [Math.round((Math.max(w.grip.left, 0) + Math.min(w.grip.right, area.width)) / 2), w.top + 10];
}

const edgeRows = [
  {
    name: 'Lorvane_1 dragged past either edge keeps a finger\'s width of its caption on the page, and is dragged back by it',
    async run(t) {
      await t.page.setViewport({ width: 1024, height: 700 });
      // Taken by the far end of its caption to the page's very edge, past where it may go.
      for (const [to, back] of [[1, 300], [1023, -300]]) {
        let w = await t.open('/Lorvane_1.html', 'MainForm');
        const area = await t.desktop();
        const x = to === 1 ? w.grip.right - 4 : w.grip.left + 4;
        await t.drag(x, w.top + 10, to - x, 0);
        w = await t.window('MainForm');
        assert.ok(captionInView(w, area) >= 48, `${captionInView(w, area)} px of the caption in view at ${w.left}`);
        // What shows of the title bar moves the window: a press there is no border icon's.
        const left = w.left;
        const [gx, gy] = middleOfCaptionInView(w, area);
        await t.drag(gx, gy, back, 0);
        w = await t.window('MainForm');
        assert.equal(w.left, left + back, 'dragged back by what shows of its caption');
        assert.ok(w.shown);
        assert.match((await t.taskbar()).status, /running/);
      }
    },
  },
  ...[['Lorvane_1', '/Lorvane_1.html', 'MainForm', [844, 390], [390, 844]],
      ['Tumbrik', '/Tumbrik.html', 'Form1', [568, 320], [320, 568]]].map(([program, url, caption, from, to]) => ({
    name: `${program} on a phone turned from ${from.join(' x ')} to ${to.join(' x ')}: its window shows wholly again, its close box in view`,
    async run(t) {
      await t.phone(...from);
      await t.open(url, caption);
      await t.phone(...to);
      const area = await t.waitFor(async () => {
        const a = await t.desktop();
        return a.width === to[0] ? a : null;
      });
      const inView = (w) => w.left >= 0 && w.top >= 0 && w.left + w.width <= area.width && w.top + w.height <= area.height;
      const w = await t.waitFor(async () => {
        const x = await t.window(caption);
        return inView(x) ? x : null;
      });
      assert.ok(w, `at ${JSON.stringify(outer(await t.window(caption)))} on ${area.width} x ${area.height}`);
      const close = await t.page.$eval(`#desktop > .window[aria-label="${caption}"] .title-button[aria-label="Close"]`,
                                       (e) => e.getBoundingClientRect().right);
      assert.ok(close <= to[0], 'the close box is off the view');
    },
  })),
  {
    name: 'Lorvane_1: a page shrunk for a while (a docked tool) and grown again gives the window its own size back',
    async run(t) {
      await t.page.setViewport({ width: 1280, height: 800 });
      let w = await t.open('/Lorvane_1.html', 'MainForm');
      assert.deepEqual([w.width, w.height], [558, 378]);
      await t.page.setViewport({ width: 1280, height: 150 });
      assert.ok(await t.waitFor(async () => (await t.window('MainForm')).height < 378), 'the shrink did not size it');
      await t.page.setViewport({ width: 1280, height: 800 });
      w = await t.waitFor(async () => {
        const x = await t.window('MainForm');
        return x.height === 378 ? x : null;
      });
      assert.ok(w, `it stays ${JSON.stringify(outer(await t.window('MainForm')))}`);
      assert.equal(w.width, 558);
      const b = w.buttons[0];
      assert.ok(b.top + b.height <= w.client.height && b.left + b.width <= w.client.width, 'its button is outside the client area');
    },
  },
  {
    name: 'At 400 % zoom (320 x 200) the desktop scrolls to Tumbrik\'s fixed window\'s "Выход", which then ends it',
    async run(t) {
      await t.page.setViewport({ width: 320, height: 200 });
      const w = await t.open('/Tumbrik.html', 'Form1');
      const area = await t.desktop();
      assert.ok(w.height > area.height, 'the window fits: no case');
      // The wheel over the window, as a user scrolls.
      await t.page.mouse.move(w.left + 20, w.top + 40);
      for (let i = 0; i < 5; ++i) await t.page.mouse.wheel({ deltaY: 60 });
      await t.sleep(300);
      const exit = await t.page.evaluate(() => {
        const b = [...document.querySelectorAll('#desktop button.push')].find((x) => x.textContent === 'Выход');
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      const desk = await rectOf(t, '#desktop');
      assert.ok(exit.y < desk.bottom, `"Выход" at ${exit.y} below the desktop's ${desk.bottom}`);
      await t.page.mouse.click(exit.x, exit.y);
      await t.ended(0);
    },
  },
  {
    name: 'On a 40 x 40 page no window is smaller than its title bar with its icon and border icons',
    async run(t) {
      await t.page.setViewport({ width: 200, height: 200 });
      await t.open('/Lorvane_1.html', 'MainForm');
      await t.page.setViewport({ width: 40, height: 40 });
      await t.waitFor(async () => (await t.desktop()).width === 40);
      await t.sleep(200);
      const w = await t.window('MainForm');
      const frameTop = w.client.top - w.top, side = w.client.left - w.left;
      assert.ok(w.height >= frameTop + side, `${w.height} px high: less than its title bar and border`);
      // The caption keeps a grip's width between the icon and the border icons.
      assert.ok(w.grip.right - w.grip.left >= 48, `the caption is ${w.grip.right - w.grip.left} px wide`);
      const parts = await t.page.$eval('#desktop > .window[aria-label="MainForm"]', (e) => {
        const frame = e.getBoundingClientRect();
        return [...e.querySelectorAll('.title-bar > *')].every((p) => {
          const r = p.getBoundingClientRect();
          return r.left >= frame.left && r.right <= frame.right && r.bottom <= frame.bottom;
        });
      });
      assert.ok(parts, 'the title bar overflows the frame');
    },
  },
];

// What is under a point of the page: the grip, border icon or button a press there takes.
function under(t, x, y) {
  return t.page.evaluate((px, py) => {
    const e = document.elementFromPoint(px, py);
    if (!e) return null;
    const grip = e.closest('.grip');
    if (grip) return [...grip.classList].find((c) => c.startsWith('grip-'));
    const b = e.closest('button');
    return b ? b.getAttribute('aria-label') || b.textContent : e.className.baseVal ?? e.className;
  }, x, y);
}

function rectOf(t, selector) {
  return t.page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

const coarse = (t) => t.page.evaluate(() => matchMedia('(pointer: coarse)').matches);

const TASKBAR = () => {
  const status = document.getElementById('status');
  const hint = document.querySelector('.keys-hint');
  return { status: status.textContent, statusWhole: status.scrollWidth <= status.clientWidth,
           hint: !!hint && hint.getClientRects().length > 0 };
};

const lookRows = [
  {
    name: 'On a portrait phone the status line shows whole and the keyboard hint waits for a key; with no window up it goes',
    async run(t) {
      await t.phone(360, 640);
      await t.open('/Lorvane_1.html', 'MainForm');
      // (Firefox's driver emulates the touch screen but not its coarse pointer.)
      const touchOnly = await t.page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches);
      let bar = await t.page.evaluate(TASKBAR);
      assert.deepEqual(bar, { status: 'Lorvane_1 is running.', statusWhole: true, hint: !touchOnly });
      await t.page.keyboard.press('Shift');  // a keyboard attached
      bar = await t.page.evaluate(TASKBAR);
      assert.deepEqual(bar, { status: 'Lorvane_1 is running.', statusWhole: true, hint: true });
      await t.page.setViewport({ width: 1024, height: 700 });
      await t.open('/Tumbrik.html', 'Form1');
      assert.equal((await t.page.evaluate(TASKBAR)).hint, true, 'a desktop with a mouse shows the hint');
      await t.clickTitleButton(await t.window('Form1'), 'Close');
      await t.ended(0);
      assert.equal((await t.page.evaluate(TASKBAR)).hint, false, 'the hint stays after the program has ended');
    },
  },
  {
    name: 'Lorvane_1\'s corner grips reach along both edges, and farther out under a finger',
    async run(t) {
      await t.page.setViewport({ width: 1024, height: 700 });
      let w = await t.open('/Lorvane_1.html', 'MainForm');
      const right = w.left + w.width, bottom = w.top + w.height;
      const rows = [
        [right - 1, bottom - 1, 'grip-se'], [right - 1, bottom - 10, 'grip-se'], [right - 10, bottom - 1, 'grip-se'],
        [right - 1, bottom - 30, 'grip-e'], [w.left + 10, w.top + 1, 'grip-nw'], [w.left + 1, w.top + 12, 'grip-nw'],
        [right - 12, w.top + 2, 'grip-ne'], [w.left + 2, bottom - 14, 'grip-sw'],
      ];
      for (const [x, y, grip] of rows) assert.equal(await under(t, x, y), grip, `at ${x - w.left},${y - w.top}`);
      assert.notEqual(await under(t, w.left + 10, w.top + 10), 'grip-nw', 'the corner covers the title bar\'s icon');
      await t.drag(right - 1, bottom - 10, 20, 20);
      const now = await t.window('MainForm');
      assert.deepEqual([now.width, now.height], [w.width + 20, w.height + 20]);
      await t.phone(1024, 700);
      w = await t.open('/Lorvane_1.html', 'MainForm');
      if (!await coarse(t)) return;  // Firefox's driver emulates no coarse pointer
      assert.equal(await under(t, w.left + w.width + 6, w.top + 100), 'grip-e', 'beside the frame under a finger');
      assert.equal(await under(t, w.left + w.width - 20, w.top + w.height - 1), 'grip-se');
    },
  },
  {
    name: 'Under a finger the border icons and OK take a press around them, drawn as they are',
    browsers: ['chromium'],  // Firefox's driver emulates no coarse pointer
    async run(t) {
      await t.phone(390, 844);
      await t.open('/tests/error_report.html', 'Errors');
      assert.ok(await coarse(t));
      const close = await rectOf(t, '#desktop > .window[aria-label="Errors"] .title-button[aria-label="Close"]');
      const cx = close.left + close.width / 2, cy = close.top + close.height / 2;
      assert.deepEqual([close.width, close.height], [16, 14], 'the close box is drawn at its classic size');
      for (const [x, y] of [[cx - 9, cy], [cx, close.top - 5], [cx, close.bottom + 1], [close.right + 5, cy]]) {
        assert.equal(await under(t, x, y), 'Close', `at ${x - cx},${y - cy} from the close box's middle`);
      }
      await t.tap(cx - 9, cy);
      await t.ended(0);
      await t.page.click('#restart');
      const w = await t.waitForWindow('Errors');
      await t.clickButton(w, 'Throw');
      await t.waitFor(() => t.messageBox());
      const ok = await rectOf(t, '.message-box .message-buttons button');
      assert.equal(await under(t, ok.left + ok.width / 2, ok.bottom + 8), 'OK');
      assert.equal(await under(t, ok.left + ok.width / 2, ok.top - 8), 'OK');
      assert.equal(await t.page.$eval('.message-box', (e) => e.getAttribute('aria-modal')), 'true', 'the box is not modal');
    },
  },
  {
    name: 'Russian captions and texts are marked as Russian on an English page',
    async run(t) {
      await t.open('/Tumbrik.html', 'Form1');
      const marked = await t.page.evaluate(() => [...document.querySelectorAll('#desktop button.push')]
        .map((b) => [b.textContent, b.lang]));
      assert.deepEqual(marked.sort(), [['Выход', 'ru'], ['Нажми меня!', 'ru']]);
      assert.equal(await t.page.evaluate(() => document.documentElement.lang), 'en');
      const caught = await t.catchJumping(await t.window('Form1'), (x, y) => t.page.mouse.click(x, y));
      assert.ok(caught);
      assert.equal(await t.page.$eval('#desktop button.push[disabled]', (b) => `${b.textContent} ${b.lang}`), 'Готово! ru');
      assert.equal(await t.page.$eval('#desktop .title-text', (e) => e.lang), '', 'Form1 is no Russian');
    },
  },
  {
    name: 'In forced colours frames, title bars and buttons keep their edges, drawn in system colours',
    browsers: ['chromium'],
    async run(t) {
      const cdp = await t.page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      await t.open('/Tumbrik.html', 'Form1');
      const look = () => t.page.evaluate(() => {
        const edge = (e) => { const s = getComputedStyle(e); return s.outlineStyle !== 'none' || s.borderTopStyle !== 'none'; };
        const w = document.querySelector('#desktop > .window');
        const bar = getComputedStyle(w.querySelector('.title-bar')).backgroundColor;
        const client = getComputedStyle(w.querySelector('.client')).backgroundColor;
        const task = document.querySelector('#tasks .task-button');
        return {
          frame: edge(w), buttons: [...w.querySelectorAll('button.push, .title-button')].every(edge),
          task: !task || edge(task), barDiffers: bar !== client,
        };
      });
      assert.deepEqual(await look(), { frame: true, buttons: true, task: true, barDiffers: true });
      // Inactive, its title bar still stands out; minimised, its task button is a button.
      await t.page.evaluate(() => document.querySelector('#desktop > .window').classList.add('inactive'));
      assert.equal((await look()).barDiffers, true, 'an inactive title bar looks like the client area');
      await t.clickTitleButton(await t.window('Form1'), 'Minimise');
      assert.equal((await look()).task, true, 'the task button reads as status text');
    },
  },
];

// The system menu on the screen: its items, greyed or not, and the one with the focus.
function systemMenu(t) {
  return t.page.evaluate(() => {
    const menu = document.querySelector('.system-menu');
    if (!menu) return null;
    return [...menu.querySelectorAll('[role="menuitem"]')].map((i) =>
      i.textContent + (i.getAttribute('aria-disabled') === 'true' ? ' (greyed)' : '') + (document.activeElement === i ? ' *' : ''));
  });
}

const menuRows = [
  {
    name: 'The system menu from the title bar\'s icon and from Alt+Space: Restore, Minimise, Maximise, Close; a double click on the icon closes',
    async run(t) {
      await t.page.setViewport({ width: 1024, height: 700 });
      let w = await t.open('/Lorvane_1.html', 'MainForm');
      const icon = `#desktop > .window[aria-label="MainForm"] .title-icon`;
      await t.page.click(icon);
      assert.deepEqual(await systemMenu(t), ['Restore (greyed)', 'Minimise *', 'Maximise', 'Close']);
      await t.page.click('.system-menu .menu-item.maximise');
      assert.equal(await systemMenu(t), null);
      w = await t.window('MainForm');
      assert.deepEqual([w.left, w.top], [0, 0], 'Maximise did not maximise');
      // From the keyboard: the focus on the window's button, Alt+Space, then the arrows.
      await t.page.keyboard.down('Alt');
      await t.page.keyboard.press(' ');
      await t.page.keyboard.up('Alt');
      assert.deepEqual(await systemMenu(t), ['Restore *', 'Minimise', 'Maximise (greyed)', 'Close']);
      await t.page.keyboard.press('Escape');
      assert.equal(await systemMenu(t), null);
      assert.ok((await t.window('MainForm')).buttons[0].focused, 'Esc did not give the focus back to the button');
      await t.page.keyboard.down('Alt');
      await t.page.keyboard.press(' ');
      await t.page.keyboard.up('Alt');
      await t.page.keyboard.press('ArrowUp');
      assert.deepEqual(await systemMenu(t), ['Restore', 'Minimise', 'Maximise (greyed)', 'Close *']);
      await t.page.keyboard.press('Home');
      await t.page.keyboard.press('Enter');
      w = await t.window('MainForm');
      assert.deepEqual([w.left, w.top, w.width, w.height], [192, 132, 558, 378], 'Restore did not restore');
      // A press elsewhere closes it and does nothing else.
      await t.page.click(icon);
      await t.page.mouse.click(900, 650);
      assert.equal(await systemMenu(t), null);
      assert.match((await t.taskbar()).status, /running/);
      // Close by its letter.
      await t.page.click(icon);
      await t.page.keyboard.press('c');
      await t.ended(0);
      // And the double click on the icon.
      await t.page.click('#restart');
      await t.waitForWindow('MainForm');
      await t.page.click(icon, { count: 2 });
      await t.ended(0);
    },
  },
];

const keyRows = [
  {
    name: 'Space shows the focused button pushed while held and lets it go on Tab; the layer decides the click',
    async run(t) {
      await t.open('/tests/error_report.html', 'Errors');
      const focused = () => t.page.evaluate(() => {
        const b = document.activeElement;
        return { caption: b.textContent, pushed: b.classList.contains('pushed'), shadow: getComputedStyle(b).boxShadow,
                 anyPushed: document.querySelectorAll('#desktop button.pushed').length };
      });
      const up = await focused();
      assert.equal(up.pushed, false);
      await t.page.keyboard.down(' ');
      const down = await focused();
      assert.equal(down.pushed, true, 'Space held: the button is not shown pushed');
      assert.notEqual(down.shadow, up.shadow, 'the pushed button looks as before');
      await t.page.keyboard.press('Tab');
      const moved = await focused();
      assert.notEqual(moved.caption, up.caption, 'Tab moved no focus');
      assert.equal(moved.anyPushed, 0, 'the focus moved away: a button is still pushed');
      await t.page.keyboard.up(' ');
      await t.sleep(300);
      assert.equal(await t.messageBox(), null, 'the release after Tab clicked');
      assert.match((await t.taskbar()).status, /running/, 'the release after Tab clicked');
    },
  },
];

const buildRows = [
  {
    name: 'A program whose Asyncify list misses a function between main and the sleep stops at its start, naming the list',
    async run(t) {
      await t.page.goto(t.origin + '/tests/asyncify_gap.html');
      const box = await t.waitFor(() => t.messageBox(), 20000);
      assert.ok(box, 'no message box');
      assert.match(box.text, /ran on past its sleep: forms\/web\/asyncify_only\.json misses a function/);
      await t.ended(-1);
      // The browser's report of the abort is expected here.
      const aborted = (m) => m.type === 'pageerror' && /asyncify_only/.test(m.text);
      t.console.splice(0, t.console.length, ...t.console.filter((m) => !aborted(m)));
    },
  },
];

module.exports = { edgeRows, lookRows, menuRows, keyRows, buildRows };
