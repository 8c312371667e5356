// The browser scenarios, one table run in every browser (browsers.test.js). Each row opens a
// page and acts as a user would; t is the page under test with its helpers (see the runner).
'use strict';

const assert = require('node:assert/strict');
const { CELLS, Generator, jump, visiblePart, contains } = require('./programs.js');
const sharpness = require('./sharpness.js');
const { placementRows, phoneRows, turnedRows } = require('./phones.js');
const { edgeRows, lookRows, menuRows, keyRows, buildRows } = require('./trials.js');

const TUMBRIK_ENDINGS = [
  ['"Выход" clicked', async (t, w) => t.clickButton(w, 'Выход')],
  ['Enter on the default button', async (t) => t.page.keyboard.press('Enter')],
  ['the close box', async (t, w) => t.clickTitleButton(w, 'Close')],
];

const LORVANE_ENDINGS = [
  ['Space on the focused button', async (t) => t.page.keyboard.press(' ')],
  ['Enter on the focused button', async (t) => t.page.keyboard.press('Enter')],
];

const BUTTON_AT_96 = { left: 198, top: 115, width: 60, height: 20 };

// A key held down on the button that ends the program: its repeats and its release must not
// press "Start again" (puppeteer's key names).
const HELD_KEY_ENDINGS = [
  ['Lorvane_1', 'Enter', 'Enter', '/Lorvane_1.html', 'MainForm'],
  ['Lorvane_1', 'Space', ' ', '/Lorvane_1.html', 'MainForm'],
  ['Tumbrik', 'Enter', 'Enter', '/Tumbrik.html', 'Form1'],  // on "Выход", the default button
];

// Framed in a page of another origin that puts the focus on a text field.
const FRAMED = [
  ['Lorvane_1', '/Lorvane_1.html', 'MainForm', ' '],
  ['Tumbrik', '/Tumbrik.html', 'Form1', 'Enter'],
];

// Where the keyboard focus is: 'window' (a program window or anything in it), the text of a
// task bar control, or the focused element's tag.
function focusIn(page) {
  return page.evaluate(() => {
    const a = document.activeElement;
    if (a.closest('#desktop .window')) return 'window';
    if (a.closest('.taskbar')) return a.textContent;
    return a.tagName;
  });
}

// Points at Lorvane_1's button again and again, at the middle of what is seen of it, and checks
// every jump against the generator. Stops after maxSteps, when too little of the button shows,
// or (if asked) when a jump leaves the button under the pointer.
async function chase(t, generator, maxSteps, stopWhenCaught) {
  let w = await t.window('MainForm');
  const outerWidth = w.width, outerHeight = w.height;
  let button = w.buttons[0];
  const result = { steps: 0, caught: false, clampedBeyondClient: false, x: -1, y: -1 };
  for (; result.steps < maxSteps; ++result.steps) {
    const seen = visiblePart(button, w.client.width, w.client.height);
    if (seen.width < 4 || seen.height < 4) break;
    let x = seen.left + Math.floor(seen.width / 2);
    const y = seen.top + Math.floor(seen.height / 2);
    if (x === result.x && y === result.y) ++x;  // the pointer has to move to be noticed
    result.x = x;
    result.y = y;
    await t.moveTo(w, x, y);
    const next = jump(button, generator.next(4), outerWidth, outerHeight);
    if (next.left + next.width > w.client.width || next.top + next.height > w.client.height) {
      result.clampedBeyondClient = true;
    }
    const shown = await t.waitFor(async () => {
      const b = (await t.window('MainForm')).buttons[0];
      return b.left === next.left && b.top === next.top ? b : null;
    });
    const now = (await t.window('MainForm')).buttons[0];
    assert.ok(shown, `jump ${result.steps + 1}: the button is at ${now.left},${now.top}, expected ${next.left},${next.top}`);
    button = next;
    w = await t.window('MainForm');
    if (stopWhenCaught && contains(next, x, y)) {
      result.caught = true;
      ++result.steps;
      break;
    }
  }
  return result;
}

async function startLorvane(t) {
  const w = await t.open('/Lorvane_1.html', 'MainForm');
  assert.deepEqual(pick(w.buttons[0]), BUTTON_AT_96);
  return w;
}

function pick(b) {
  return { left: b.left, top: b.top, width: b.width, height: b.height };
}

const scenarios = [
  {
    name: 'Tumbrik: its window where the layout puts it, at 96 dpi, the traffic light never shown',
    async run(t) {
      const w = await t.open('/Tumbrik.html', 'Form1');
      assert.deepEqual([w.left, w.top], [155, 107], 'the frame at Left, Top');
      assert.deepEqual([w.client.width, w.client.height], [300, 200]);
      assert.deepEqual([w.client.left - w.left, w.client.top - w.top], [3, 21], 'a fixed frame and the title bar');
      assert.deepEqual([w.width, w.height], [306, 224], 'the outer size includes the frame');
      assert.deepEqual(w.icons, ['Minimise', 'Maximise', 'Close']);
      assert.equal(await t.page.$$eval('#desktop > .window[aria-label="Form1"] .grip', (g) => g.length), 0,
                   'a fixed frame has no handles');
      const exit = w.buttons.find((b) => b.caption === 'Выход');
      assert.deepEqual(pick(exit), { left: 110, top: 160, width: 80, height: 30 });
      assert.ok(exit.focused, 'the focus starts on "Выход"');
      assert.ok(exit.captionFits, 'the caption is cut off');
      const light = await t.window('Светофор');
      assert.ok(light && !light.shown, 'the traffic-light window exists and stays hidden');
      for (let i = 0; i < 10; ++i) {
        await t.sleep(100);
        assert.ok(!(await t.window('Светофор')).shown);
      }
    },
  },
  {
    name: 'Tumbrik: the button jumps from cell to cell of the grid and never covers "Выход"',
    async run(t) {
      await t.open('/Tumbrik.html', 'Form1');
      const seen = new Set();
      const end = Date.now() + 4000;
      while (Date.now() < end) {
        const b = (await t.window('Form1')).buttons[0];
        if (b.shown) {
          assert.ok(CELLS.some((c) => c.left === b.left && c.top === b.top), `${b.left},${b.top} is no cell`);
          assert.ok(b.top + b.height <= 160, 'the lowest row ends above "Выход"');
          seen.add(`${b.left},${b.top}`);
        }
        await t.sleep(50);
      }
      assert.ok(seen.size >= 3, `the button visited ${seen.size} cells in 4 s`);
    },
  },
  {
    name: 'Tumbrik: caught, the button reads "Готово!", greys out, stays, and no timer runs',
    async run(t) {
      let w = await t.open('/Tumbrik.html', 'Form1');
      const caught = await t.catchJumping(w, (x, y) => t.page.mouse.click(x, y));
      assert.ok(caught, 'the jumping button was never hit');
      assert.equal(caught.caption, 'Готово!');
      assert.ok(CELLS.some((c) => c.left === caught.left && c.top === caught.top));
      assert.equal(await t.liveTimers(), 0, 'no timer runs once it is caught');
      await t.sleep(1200);
      w = await t.window('Form1');
      assert.deepEqual(pick(w.buttons[0]), pick(caught), 'it stays where it was caught');
      assert.equal(w.buttons[0].enabled, false);
      await t.clickButton(w, 'Выход');
      await t.ended(0);
    },
  },
  ...TUMBRIK_ENDINGS.map(([how, act]) => ({
    name: `Tumbrik: ${how} ends the program, and it starts again`,
    async run(t) {
      const w = await t.open('/Tumbrik.html', 'Form1');
      await act(t, w);
      await t.ended(0);
      assert.equal((await t.windows()).length, 0, 'every window is gone');
      assert.equal(await t.liveTimers(), 0, 'no timer outlives the program');
      await t.page.click('#restart');
      const again = await t.waitForWindow('Form1');
      assert.ok(again.shown);
      assert.match((await t.taskbar()).status, /running/);
    },
  })),
  {
    name: 'Lorvane_1: the first moves from its start, the same on every start, and a click when caught ends it',
    async run(t) {
      let w = await startLorvane(t);
      assert.deepEqual([w.client.width, w.client.height], [550, 352], '688 x 440 at 120 dpi is 550 x 352 at 96');
      assert.deepEqual([w.width, w.height], [558, 378], 'a sizeable frame and the title bar');
      assert.deepEqual([w.left, w.top], [192, 132]);
      assert.deepEqual(w.icons, ['Minimise', 'Maximise', 'Close']);
      assert.ok(w.buttons[0].captionFits, 'the caption is cut off');
      const first = await chase(t, new Generator(), 6, false);
      assert.equal(first.steps, 6);
      // Ended from the keyboard and started again: the generator starts from 0 again.
      await t.page.keyboard.press(' ');
      await t.ended(0);
      await t.page.click('#restart');
      w = await t.waitForWindow('MainForm');
      assert.deepEqual(pick(w.buttons[0]), BUTTON_AT_96);
      const generator = new Generator();
      let caught = { caught: false };
      for (let round = 0; round < 3 && !caught.caught; ++round) caught = await chase(t, generator, 80, true);
      assert.ok(caught.caught, 'the button never stayed under the pointer');
      await t.page.mouse.down();
      await t.page.mouse.up();
      await t.ended(0);
    },
  },
  {
    name: 'Lorvane_1: every position the browser reports reaches the layer once, coalesced ones in order, a repeated one dropped',
    async run(t) {
      let w = await startLorvane(t);
      // Narrowed so that a jump to the right is pulled back: the button stays under the
      // pointer, where a position heard twice would draw twice.
      await t.drag(w.left + w.width - 2, w.top + 100, 250 - 550, 0);
      w = await t.window('MainForm');
      assert.equal(w.client.width, 250);
      const pointer = (positions) => t.page.evaluate((caption, positions) => {
        const client = document.querySelector(`#desktop > .window[aria-label="${caption}"] .client`);
        const box = client.getBoundingClientRect();
        const events = positions.map(([x, y]) => new PointerEvent('pointermove', {
          clientX: box.left + x, clientY: box.top + y, bubbles: true }));
        const last = events[events.length - 1];
        last.getCoalescedEvents = () => events;
        client.dispatchEvent(last);
      }, w.caption, positions);
      const at = async () => {
        const b = (await t.window('MainForm')).buttons[0];
        return { left: b.left, top: b.top, width: b.width, height: b.height };
      };
      const g = new Generator();
      const step = (b) => jump(b, g.next(4), w.width, w.height);
      let expected = step(BUTTON_AT_96);
      assert.ok(contains(expected, 228, 125), 'this run starts with a jump that leaves the button in place');
      await pointer([[228, 125]]);
      assert.deepEqual(await at(), expected);
      await pointer([[228, 125]]);
      await pointer([[228, 125], [228, 125]]);
      assert.deepEqual(await at(), expected, 'the same position again is not heard');
      // One event carrying two new positions: two draws, in order.
      expected = step(expected);
      assert.ok(contains(expected, 229, 125));
      expected = step(expected);
      await pointer([[229, 125], [230, 125]]);
      assert.deepEqual(await at(), expected, 'both positions of the event were heard');
    },
  },
  ...LORVANE_ENDINGS.map(([how, act]) => ({
    name: `Lorvane_1: ${how} ends it`,
    async run(t) {
      await startLorvane(t);
      await act(t);
      await t.ended(0);
    },
  })),
  {
    name: 'Lorvane_1: resized by dragging its edge, the button keeps its place and is clamped to the new outer size',
    async run(t) {
      let w = await startLorvane(t);
      await t.drag(w.left + w.width - 2, w.top + 100, 270 - 550, 0);       // the right edge
      await t.drag(w.left + 100, w.top + w.height - 2, 0, 140 - 352);      // the bottom edge
      w = await t.window('MainForm');
      assert.deepEqual([w.client.width, w.client.height], [270, 140]);
      assert.deepEqual([w.left, w.top], [192, 132], 'dragging the right and bottom edges moves nothing');
      assert.deepEqual(pick(w.buttons[0]), BUTTON_AT_96, 'resizing moves no control');
      const run = await chase(t, new Generator(), 12, false);
      assert.ok(run.clampedBeyondClient, 'a jump ran into the frame, and the frame counts');
      assert.match((await t.taskbar()).status, /running/);
    },
  },
  {
    name: 'Lorvane_1: the maximise box fills the page and restores; the title bar moves the window',
    async run(t) {
      let w = await startLorvane(t);
      const desk = await t.page.$eval('#desktop', (d) => [d.clientWidth, d.clientHeight]);
      await t.clickTitleButton(w, 'Maximise');
      w = await t.window('MainForm');
      assert.deepEqual([w.left, w.top, w.width, w.height], [0, 0, ...desk]);
      await t.clickTitleButton(w, 'Restore');
      w = await t.window('MainForm');
      assert.deepEqual([w.left, w.top, w.width, w.height], [192, 132, 558, 378]);
      await t.drag(w.left + 100, w.top + 10, 40, 30);
      w = await t.window('MainForm');
      assert.deepEqual([w.left, w.top, w.width, w.height], [232, 162, 558, 378]);
    },
  },
  {
    name: 'Tumbrik: minimised to the task bar the game runs on unseen, and comes back with its focus',
    async run(t) {
      const w = await t.open('/Tumbrik.html', 'Form1');
      await t.clickTitleButton(w, 'Minimise');
      assert.equal((await t.window('Form1')).shown, false);
      const cell = async () => {
        const b = (await t.window('Form1')).buttons[0];
        return `${b.left},${b.top},${b.shown}`;
      };
      const before = await cell();
      assert.ok(await t.waitFor(async () => (await cell()) !== before, 3000), 'the timer stopped while minimised');
      await t.page.click('#tasks .task-button');
      const back = await t.window('Form1');
      assert.ok(back.shown);
      assert.deepEqual([back.left, back.top], [155, 107]);
      assert.ok(back.buttons.find((b) => b.caption === 'Выход').focused);
      assert.equal(await t.page.$$eval('#tasks .task-button', (b) => b.length), 0);
    },
  },
  {
    name: 'Tab and Shift+Tab move the focus through the tab stops; Alt+F4 is left to the browser',
    async run(t) {
      let w = await t.open('/tests/error_report.html', 'Errors');
      const focused = async () => (await t.window('Errors')).buttons.find((b) => b.focused)?.caption;
      assert.equal(await focused(), 'Throw');
      await t.page.keyboard.press('Tab');
      assert.equal(await focused(), 'Close');
      await t.page.keyboard.press('Tab');
      assert.equal(await focused(), 'Throw', 'the ticker is no tab stop');
      await t.page.keyboard.down('Shift');
      await t.page.keyboard.press('Tab');
      await t.page.keyboard.up('Shift');
      assert.equal(await focused(), 'Close');
      const prevented = await t.page.evaluate(() => {
        const e = new KeyboardEvent('keydown', { key: 'F4', altKey: true, bubbles: true, cancelable: true });
        document.activeElement.dispatchEvent(e);
        return e.defaultPrevented;
      });
      assert.equal(prevented, false);
      w = await t.window('Errors');
      assert.ok(w.shown);
      await t.page.keyboard.press('Enter');
      await t.ended(0);
    },
  },
  {
    name: 'Esc leaves a window for the task bar, Tab goes on from there to the browser, Shift+Tab comes back; the page says so',
    async run(t) {
      await t.open('/tests/error_report.html', 'Errors');
      const said = await t.page.evaluate(() => [...document.querySelectorAll('#desktop > .window')].map((w) => {
        const d = document.getElementById(w.getAttribute('aria-describedby') || '');
        return d && d.getClientRects().length ? d.textContent : null;
      }));
      assert.match(said[0], /^Esc leaves the window/, 'the window names the line that tells the way out, and it shows');
      await t.page.keyboard.press('Tab');
      assert.equal(await focusIn(t.page), 'window', 'Tab cycles the window\'s tab stops');
      await t.page.keyboard.press('Escape');
      assert.equal(await focusIn(t.page), 'Programs', 'Esc moves the focus to the task bar');
      assert.match((await t.taskbar()).status, /running/, 'Esc did not end the program');
      // From the task bar Tab is the browser's: the page neither stops it nor takes the focus back.
      await t.page.evaluate(() => {
        window.__tabPrevented = null;
        window.addEventListener('keydown', (e) => { if (e.key === 'Tab') window.__tabPrevented = e.defaultPrevented; });
      });
      await t.page.keyboard.press('Tab');
      assert.equal(await t.page.evaluate(() => window.__tabPrevented), false, 'the page kept Tab to itself');
      assert.notEqual(await focusIn(t.page), 'window', 'Tab from the task bar pulled the focus back into the window');
      await t.page.focus('.task-start');
      await t.page.keyboard.down('Shift');
      await t.page.keyboard.press('Tab');
      await t.page.keyboard.up('Shift');
      assert.equal(await focusIn(t.page), 'window', 'Shift+Tab from the task bar reaches the window');
      const focused = async () => (await t.window('Errors')).buttons.find((b) => b.focused)?.caption;
      await t.page.keyboard.press('Tab');
      assert.ok(['Throw', 'Close'].includes(await focused()), 'Tab goes on among the window\'s tab stops');
    },
  },
  ...HELD_KEY_ENDINGS.map(([program, keyName, key, path, caption]) => ({
    name: `${program}: ${keyName} held down when it ends starts nothing; a fresh press starts it, and holding that on does not end it`,
    async run(t) {
      await t.open(path, caption);
      // Enter clicks as it goes down, Space once it comes up: its repeats click nothing.
      await t.page.keyboard.down(key);
      for (let i = 0; i < 15; ++i) await t.page.keyboard.down(key);  // the key repeats
      if (key === ' ') assert.ok((await t.window(caption)).shown, 'Space ended the program before its release');
      await t.page.keyboard.up(key);
      await t.ended(0);
      const started = await t.waitFor(async () => (await t.windows()).length > 0, 1500);
      assert.ok(!started, 'the held key started the program again');
      assert.ok((await t.taskbar()).restart);
      // A fresh press on "Start again" starts it; held on, the key reaches no window of the new run.
      await t.page.focus('#restart');
      await t.page.keyboard.down('Enter');
      await t.waitForWindow(caption);
      for (let i = 0; i < 15; ++i) await t.page.keyboard.down('Enter');
      await t.page.keyboard.up('Enter');
      const ended = await t.waitFor(async () => (await t.taskbar()).restart, 1500);
      assert.ok(!ended, 'the key held since "Start again" ended the new run');
      assert.ok((await t.window(caption)).shown);
    },
  })),
  {
    name: 'A message box that comes up while a key is held stays up until a fresh press',
    async run(t) {
      await t.open('/tests/error_report.html', 'Errors');
      await t.page.keyboard.down('Enter');  // on "Throw", which has the focus
      assert.ok(await t.waitFor(() => t.messageBox()), 'no message box');
      for (let i = 0; i < 15; ++i) await t.page.keyboard.down('Enter');
      await t.page.keyboard.up('Enter');
      assert.ok(await t.messageBox(), 'the held key closed the message box');
      await t.page.keyboard.press('Enter');
      assert.equal(await t.messageBox(), null, 'a fresh press did not close it');
      assert.match((await t.taskbar()).status, /running/);
    },
  },
  ...FRAMED.map(([program, path, caption, endKey]) => ({
    name: `${program} framed in a page of another origin leaves that page's focus alone until the user turns to it`,
    async run(t) {
      await t.page.setContent('<!DOCTYPE html><input id="field" autofocus>' +
                              `<iframe id="frame" src="${t.origin}${path}" width="900" height="600"></iframe>`);
      const frame = await (await t.page.$('#frame')).contentFrame();
      const shown = await t.waitFor(() => frame.evaluate((c) => {
        const w = document.querySelector(`#desktop > .window[aria-label="${c}"]`);
        return !!w && !w.hidden;
      }, caption), 20000);
      assert.ok(shown, 'the framed program did not start');
      await t.page.keyboard.type('hi there');
      assert.equal(await t.page.$eval('#field', (f) => f.value), 'hi there', 'the typing did not reach the field');
      assert.equal(await frame.evaluate(() => document.getElementById('restart').hidden), true,
                   'the typing reached the framed program and ended it');
      // Turned to, the program takes the focus, and its keys work.
      const title = await frame.evaluate((c) => {
        const r = document.querySelector(`#desktop > .window[aria-label="${c}"] .title-text`).getBoundingClientRect();
        return { x: r.left + 20, y: r.top + r.height / 2 };
      }, caption);
      const box = await t.page.$eval('#frame', (f) => {
        const r = f.getBoundingClientRect();
        return { x: r.left + f.clientLeft, y: r.top + f.clientTop };
      });
      await t.page.mouse.click(box.x + title.x, box.y + title.y);
      assert.ok(await t.waitFor(() => frame.evaluate(() => !!document.activeElement.closest('button.push')), 2000),
                'a press on the framed window did not give it the focus');
      await t.page.keyboard.press(endKey);
      assert.ok(await t.waitFor(() => frame.evaluate(() => !document.getElementById('restart').hidden)),
                'the key did not reach the framed program');
    },
  })),
  {
    name: 'The desktop is no document: no browser menu on right-click, no text selected by dragging; the list of programs stays an ordinary page',
    async run(t) {
      const w = await t.open('/Tumbrik.html', 'Form1');
      await t.page.evaluate(() => {
        window.__menus = [];
        window.addEventListener('contextmenu', (e) => window.__menus.push(e.defaultPrevented));
      });
      const exit = w.buttons.find((b) => b.caption === 'Выход');
      const places = [
        ['a push button', w.client.left + exit.left + 10, w.client.top + exit.top + 10],
        ['the title bar', w.left + 60, w.top + 10],
        ['the client area', w.client.left + 150, w.client.top + 195],
        ['the desktop', 20, 20],
      ];
      for (const [, x, y] of places) await t.page.mouse.click(x, y, { button: 'right' });
      assert.deepEqual(await t.page.evaluate(() => window.__menus), places.map(() => true),
                       `a browser menu over ${places.map((p) => p[0]).join(', ')}`);
      const bar = await t.page.$eval('#status', (s) => { const r = s.getBoundingClientRect(); return { x: r.right - 2, y: r.top + r.height / 2 }; });
      await t.drag(5, 5, bar.x - 5, bar.y - 5);
      assert.equal(await t.page.evaluate(() => String(window.getSelection())), '', 'dragging over the desktop selected text');
      await t.drag(w.left + 5, w.top + 30, 300, 150);
      assert.equal(await t.page.evaluate(() => String(window.getSelection())), '', 'dragging over a window selected text');

      await t.page.goto(t.origin + '/index.html');
      const text = await t.page.$eval('.programs p', (p) => { const r = p.getBoundingClientRect(); return { x: r.left + 1, y: r.top + r.height / 2, w: r.width }; });
      await t.drag(text.x, text.y, Math.min(text.w - 4, 200), 0);
      assert.notEqual(await t.page.evaluate(() => String(window.getSelection())), '', 'the list of programs lost its text selection');
      const menu = await t.page.evaluate(() => {
        const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.querySelector('.programs a').dispatchEvent(e);
        return e.defaultPrevented;
      });
      assert.equal(menu, false, 'the list of programs lost its context menu');
    },
  },
  {
    name: 'An exception in a handler: a classic message box and the console, and the program runs on',
    async run(t) {
      const w = await t.open('/tests/error_report.html', 'Errors');
      const message = 'The handler failed on purpose: nothing was changed.';
      await t.clickButton(w, 'Throw');
      const box = await t.waitFor(() => t.messageBox());
      assert.ok(box, 'no message box');
      assert.equal(box.title, 'error_report', 'the title is the program\'s name');
      assert.equal(box.text, message);
      assert.ok(t.console.some((m) => m.type === 'error' && m.text.includes(message)), 'the console has it');
      // The program runs on: the ticker moves while the box is up.
      const ticker = async () => (await t.window('Errors')).buttons.find((b) => b.caption === '').left;
      const before = await ticker();
      assert.ok(await t.waitFor(async () => (await ticker()) !== before, 2000), 'the timer stopped');
      // The box is modal: a click on the program's window does not reach it.
      await t.clickButton(w, 'Close');
      assert.match((await t.taskbar()).status, /running/);
      await t.page.keyboard.press('Enter');
      assert.equal(await t.messageBox(), null);
      await t.clickButton(w, 'Close');
      await t.ended(0);
    },
  },
  {
    name: 'A layout that cannot be built is reported in a message box and the program ends',
    async run(t) {
      await t.page.goto(t.origin + '/tests/bad_layout.html');
      const box = await t.waitFor(() => t.messageBox());
      assert.ok(box, 'no message box');
      // The same box as on every desktop: the program's name in its title, the message in it.
      assert.equal(box.title, 'bad_layout');
      assert.match(box.text, /^cannot create a window: layout TERRORFORM, line 9: unknown field Lamp/);
      assert.ok(t.console.some((m) => m.type === 'error' && m.text.includes('cannot create a window')));
      const bar = await t.taskbar();
      assert.match(bar.status, /ended with an error/);
      assert.ok(bar.restart);
      assert.equal((await t.windows()).length, 0);
    },
  },
  {
    name: 'The traffic light: the lamp under the pointer is filled, the others outlined',
    async run(t) {
      const w = await t.open('/tests/traffic_light.html', 'Светофор');
      const fills = () => t.page.$$eval('#desktop .window[aria-label="Светофор"] .shapes ellipse',
                                        (es) => es.map((e) => e.getAttribute('fill')));
      const cases = [
        [55, 38, ['#ff0000', 'none', 'none']],
        [85, 38, ['none', 'none', 'none']],   // on the circle: outside
        [84, 38, ['#ff0000', 'none', 'none']],
        [55, 78, ['none', 'none', 'none']],   // between two lamps
        [55, 118, ['none', '#ffff00', 'none']],
        [55, 198, ['none', 'none', '#00ff00']],
      ];
      for (const [x, y, expected] of cases) {
        await t.moveTo(w, x, y);
        assert.ok(await t.waitFor(async () => JSON.stringify(await fills()) === JSON.stringify(expected), 2000),
                  `at ${x},${y}: ${JSON.stringify(await fills())}`);
      }
    },
  },
  ...[
    ['/Lorvane_1.html', 'MainForm', 'Нажми меня'],
    ['/Tumbrik.html', 'Form1', 'Выход'],
    ['/tests/error_report.html', 'Errors', 'Throw'],
  ].map(([path, caption, button]) => ({
    name: `The caption of "${button}" lies inside the focus rectangle, a pixel clear of it`,
    async run(t) {
      const w = await t.open(path, caption);
      const b = w.buttons.find((x) => x.caption === button);
      assert.ok(b.focused, `"${button}" has the focus at start`);
      await t.page.mouse.move(0, 690);  // away from the button
      const shot = sharpness.decode(await t.page.screenshot({
        clip: { x: w.client.left + b.left, y: w.client.top + b.top, width: b.width, height: b.height } }));
      const r = sharpness.captionInFocusRectangle(shot);
      assert.ok(r.left >= 2 && r.right <= b.width - 3 && r.top >= 2 && r.bottom <= b.height - 3,
                `no focus rectangle found: ${JSON.stringify(r)}`);
      assert.ok(r.inkLeft >= r.left + 2 && r.inkRight <= r.right - 2,
                `the caption (columns ${r.inkLeft} to ${r.inkRight}) touches the focus rectangle (${r.left}, ${r.right})`);
      if (b.width >= 75) {
        const sizes = await t.page.evaluate((c) => {
          const client = document.querySelector(`#desktop > .window[aria-label="${c}"] .client`);
          return [getComputedStyle(client).fontSize, getComputedStyle(document.activeElement).fontSize];
        }, caption);
        assert.equal(sizes[1], sizes[0], 'a caption with room to spare keeps the window\'s size');
      }
    },
  })),
  {
    name: 'Sharp at devicePixelRatio 2: bevels in whole device pixels, text and circles drawn at full resolution',
    async run(t) {
      await t.page.setViewport({ width: 1024, height: 700, deviceScaleFactor: 2 });
      const w = await t.open('/tests/traffic_light.html', 'Светофор');
      await t.moveTo(w, 55, 38);
      await t.sleep(100);
      const lamp = sharpness.decode(await t.page.screenshot({ clip: { x: w.client.left + 25, y: w.client.top + 8, width: 61, height: 61 } }));
      assert.equal(lamp.width, 122, 'the screenshot is at two device pixels per CSS pixel');
      assert.ok(sharpness.drawnAtFullResolution(lamp), 'the circle is an upscaled picture');
      await t.page.goto(t.origin + '/Tumbrik.html');
      const form = await t.waitForWindow('Form1');
      const exit = form.buttons.find((b) => b.caption === 'Выход');
      await t.page.mouse.move(0, 690);  // away from the button
      const shot = sharpness.decode(await t.page.screenshot({
        clip: { x: form.client.left + exit.left, y: form.client.top + exit.top, width: exit.width, height: exit.height } }));
      // The focused default button's bevel, from its bottom edge up: the frame, the dark and
      // the shadow line, one CSS pixel each.
      assert.deepEqual(sharpness.runsFromBottom(shot, 6), [['000000', 2], ['404040', 2], ['808080', 2]]);
      assert.ok(sharpness.drawnAtFullResolution(sharpness.crop(shot, 8, 8, shot.width - 16, shot.height - 16)),
                'the caption is an upscaled picture');
    },
  },
  ...[1.25, 1.5].map((ratio) => ({
    name: `The focus rectangle's dots at devicePixelRatio ${ratio}: every other device pixel, all black, on each side`,
    async run(t) {
      await t.page.setViewport({ width: 1024, height: 700, deviceScaleFactor: ratio });
      const form = await t.open('/Tumbrik.html', 'Form1');
      const exit = form.buttons.find((b) => b.caption === 'Выход');
      assert.ok(exit.focused);
      await t.page.mouse.move(0, 690);  // away from the button
      // The whole page, cut at the device pixels the button starts on: a clip at a fraction of
      // a device pixel would be resampled.
      const page = sharpness.decode(await t.page.screenshot());
      const at = (v) => Math.floor(v * ratio);
      const shot = sharpness.crop(page, at(form.client.left + exit.left), at(form.client.top + exit.top),
                                  Math.ceil(exit.width * ratio), Math.ceil(exit.height * ratio));
      const lines = sharpness.focusDots(shot, Math.ceil(8 * ratio));
      assert.deepEqual(lines.map((l) => ('row' in l ? 'row' : 'column')), ['row', 'row', 'column', 'column'],
                       `one line a device pixel wide on each side: ${JSON.stringify(lines)}`);
      // The dots black, the gaps one colour: the face, or on Chromium, beside a bevel line
      // of 1.25 device pixels, that line's smoothed edge.
      for (const l of lines) {
        assert.ok(l.colours.length === 2 && l.colours.includes('000000'), `a line of grey dots: ${JSON.stringify(l)}`);
        assert.equal(l.long, 0, `dots or gaps wider than a device pixel: ${JSON.stringify(l)}`);
      }
    },
  })),
  ...placementRows,
  ...phoneRows,
  ...edgeRows,
  ...lookRows,
  ...menuRows,
  ...keyRows,
  ...buildRows,
  ...turnedRows,
];

module.exports = { scenarios };
