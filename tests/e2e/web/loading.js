// The page until its program runs, and when a part of it does not load (browsers.test.js runs
// these rows beside scenarios.js): the first frame drawn into the page before any script ran
// and taken over by the program, the busy desktop, and the message box naming what failed.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { SITE } = require('./harness.js');
const sharpness = require('./sharpness.js');

// Holds the file at pathname back until the returned function is called.
function holdBack(t, pathname) {
  let release;
  const released = new Promise((r) => { release = r; });
  const stop = t.server.intercept(pathname, (req, res, next) => released.then(next));
  return () => {
    stop();
    release();
  };
}

// The page goes on loading while a file is held back: wait for its scripts, not its load event.
const openLoading = (t, url) => t.page.goto(t.origin + url, { waitUntil: 'domcontentloaded' });

function pageState(t) {
  return t.page.evaluate(() => {
    const desktop = document.getElementById('desktop');
    const windows = [...desktop.querySelectorAll(':scope > .window:not([hidden])')];
    return {
      status: document.getElementById('status').textContent,
      restart: !document.getElementById('restart').hidden,
      busy: desktop.getAttribute('aria-busy'),
      cursor: getComputedStyle(desktop).cursor,
      windows: windows.map((w) => ({ busy: w.getAttribute('aria-busy'), cursor: getComputedStyle(w).cursor })),
    };
  });
}

// Two frames after the fonts are in: what the page shows has been painted.
const painted = (t) => t.page.evaluate(() => document.fonts.ready.then(
  () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));

async function screenshotOf(t, caption) {
  const r = await t.page.$eval(`#desktop > .window[aria-label="${caption}"]`, (w) => {
    const b = w.getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height };
  });
  return sharpness.decode(await t.page.screenshot({ clip: r }));
}

function differingPixels(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4) if (a.data.readUInt32BE(i) !== b.data.readUInt32BE(i)) ++n;
  return n;
}

const LOADING_PAGES = [
  ['Tumbrik, its first frame drawn into the page', '/Tumbrik.html', '/js/Tumbrik.wasm', 'Tumbrik', 1],
  ['a page its program draws alone', '/tests/error_report.html', '/tests/js/error_report.wasm', 'error_report', 0],
];

const FIRST_FRAMES = [
  ['Tumbrik', 'Form1'],
  ['Lorvane_1', 'MainForm'],
];

const LOAD_FAILURES = [
  ['the connection drops on the .wasm', '/js/Tumbrik.wasm', (req, res) => res.socket.destroy(), 'js/Tumbrik.wasm'],
  ['the .wasm is not found', '/js/Tumbrik.wasm', (req, res) => res.writeHead(404).end(), 'js/Tumbrik.wasm'],
  ['js/Tumbrik.js is missing', '/js/Tumbrik.js', (req, res) => res.writeHead(404).end(), 'js/Tumbrik.js'],
  ['desktop.js is missing', '/js/desktop.js', (req, res) => res.writeHead(404).end(), 'js/desktop.js'],
];

// A part that did not load: the message box names it, the console has it, nothing is left on
// the desktop, and the page offers to start again.
async function reportsLoadFailure(t, file) {
  const box = await t.waitFor(() => t.messageBox(), 20000);
  assert.ok(box, 'no message box');
  assert.equal(box.title, 'Tumbrik');
  assert.ok(box.text.includes(file), `the message does not name ${file}: ${box.text}`);
  assert.ok(t.console.some((m) => m.type === 'error' && m.text.includes(file) && m.text.includes('Tumbrik')),
            'no console line names it');
  const state = await pageState(t);
  assert.match(state.status, /^Tumbrik could not be loaded\.$/);
  assert.ok(state.restart, 'no "Start again"');
  assert.equal(state.busy, null, 'the desktop still says it is busy');
  assert.equal((await t.windows()).length, 0, 'a window is left on the desktop');
}

const scenarios = [
  ...LOADING_PAGES.map(([what, url, wasm, program, drawn]) => ({
    name: `Until the program shows its first window the page says it is loading, then that it runs: ${what}`,
    async run(t) {
      const release = holdBack(t, wasm);
      try {
        await openLoading(t, url);
        const loading = await pageState(t);
        assert.equal(loading.status, `${program} is loading…`);
        assert.deepEqual([loading.busy, loading.cursor, loading.restart], ['true', 'progress', false]);
        assert.equal(loading.windows.length, drawn, 'the windows drawn into the page');
        for (const w of loading.windows) assert.deepEqual(w, { busy: 'true', cursor: 'progress' });
      } finally {
        release();
      }
      assert.ok(await t.waitFor(async () => (await pageState(t)).status === `${program} is running.`, 20000),
                'the page never says that the program runs');
      const running = await pageState(t);
      assert.deepEqual([running.busy, running.cursor], [null, 'auto']);
      assert.ok(running.windows.length > 0);
      for (const w of running.windows) assert.deepEqual(w, { busy: null, cursor: 'auto' });
    },
  })),
  ...FIRST_FRAMES.map(([program, caption]) => ({
    name: `${program}: its first frame is the one drawn into the page, pixel for pixel, on the very same elements`,
    async run(t) {
      // No tick changes the frame meanwhile.
      await t.page.evaluateOnNewDocument(() => { window.setInterval = () => 0; });
      // The drawn frame needs nothing but the page, its stylesheet and page.js: every other file
      // of the page is held back until it has been painted.
      const held = [`/js/${program}.wasm`, `/js/${program}.js`, '/js/desktop.js', `/icons/${program}-16.png`,
                    '/css/classic.css', '/css/site.css'].map((file) => holdBack(t, file));
      const release = () => held.forEach((r) => r());
      let drawn, before;
      try {
        await openLoading(t, `/${program}.html`);
        await painted(t);
        assert.equal((await t.window(caption)).busy, true, 'the window is drawn, and the program not yet running');
        before = await screenshotOf(t, caption);
        drawn = await t.page.evaluate(() => {
          window.__drawn = [...document.querySelectorAll('#desktop > .window, #desktop > .window *')];
          window.__removed = [];
          new MutationObserver((records) => {
            // Only the windows' own nodes: the desktop also holds where captions are measured.
            for (const r of records) {
              if (!r.target.closest || !r.target.closest('.window')) continue;
              for (const n of r.removedNodes) window.__removed.push(n.nodeName);
            }
          }).observe(document.getElementById('desktop'), { childList: true, subtree: true });
          return window.__drawn.map((e) => [e.nodeName, JSON.stringify(e.getBoundingClientRect())]);
        });
      } finally {
        release();
      }
      await t.waitForWindow(caption);
      await painted(t);
      const after = await screenshotOf(t, caption);
      const now = await t.page.evaluate(() => ({
        connected: window.__drawn.every((e) => e.isConnected),
        removed: window.__removed,
        rects: window.__drawn.map((e) => [e.nodeName, JSON.stringify(e.getBoundingClientRect())]),
        marked: document.querySelectorAll('[data-prerendered]').length,
      }));
      assert.ok(now.connected, 'the program replaced elements drawn into the page');
      assert.deepEqual(now.removed, [], 'the program removed nodes of the drawn window');
      assert.deepEqual(now.rects, drawn, 'an element moved or changed its size');
      assert.equal(now.marked, 0, 'elements still take their style from the drawn frame');
      assert.equal(differingPixels(before, after), 0, 'pixels differ between the drawn frame and the program\'s first');
    },
  })),
  ...FIRST_FRAMES.map(([program, caption]) => ({
    name: `${program}: the title bar drawn into the page shows the program's icon as its picture file does, pixel for pixel`,
    async run(t) {
      await t.page.goto(`${t.origin}/${program}.html`);
      await t.waitForWindow(caption);
      await painted(t);
      const icon = `#desktop > .window[aria-label="${caption}"] .title-icon`;
      const clip = await t.page.$eval(icon, (e) => {
        const b = e.getBoundingClientRect();
        return { x: b.left, y: b.top, width: b.width, height: b.height };
      });
      assert.deepEqual([clip.width, clip.height], [16, 16]);
      const drawn = sharpness.decode(await t.page.screenshot({ clip }));
      // The picture file in its place, on the same title bar, instead.
      await t.page.evaluate((selector, src) => new Promise((resolve, reject) => {
        const img = new Image(16, 16);
        img.className = 'title-icon';
        img.alt = '';
        img.onload = resolve;
        img.onerror = () => reject(new Error(`${src} did not load`));
        img.src = src;
        document.querySelector(selector).replaceWith(img);
      }), icon, `/icons/${program}-16.png`);
      await painted(t);
      const file = sharpness.decode(await t.page.screenshot({ clip }));
      assert.equal(differingPixels(drawn, file), 0, 'the drawn icon differs from its picture file');
    },
  })),
  {
    name: 'While Tumbrik loads its drawn window takes no input, and no press begun meanwhile acts once it runs',
    async run(t) {
      const release = holdBack(t, '/js/Tumbrik.wasm');
      try {
        await openLoading(t, '/Tumbrik.html');
        const w = await t.window('Form1');
        await t.clickButton(w, 'Выход');
        await t.page.keyboard.press('Enter');
        await t.page.keyboard.press(' ');
        const exit = w.buttons.find((b) => b.caption === 'Выход');
        await t.page.mouse.move(w.client.left + exit.left + exit.width / 2, w.client.top + exit.top + exit.height / 2);
        await t.page.mouse.down();  // let go once the program runs
      } finally {
        release();
      }
      await t.waitForWindow('Form1');
      await t.page.mouse.up();
      // A key held down since the program loaded repeats: the repeats are not fresh presses.
      const ignored = await t.page.evaluate(() => {
        const e = new KeyboardEvent('keydown', { key: 'Enter', repeat: true, bubbles: true, cancelable: true });
        document.activeElement.dispatchEvent(e);
        return e.defaultPrevented;
      });
      assert.equal(ignored, true, 'the repeat was not set aside');
      await t.sleep(300);  // long enough for a press to end the program
      assert.equal((await pageState(t)).status, 'Tumbrik is running.', 'an input from before the program ran acted');
      assert.ok((await t.window('Form1')).buttons.find((b) => b.caption === 'Выход').focused);
      await t.page.keyboard.press('Enter');  // a fresh press is the program's
      await t.ended(0);
    },
  },
  ...LOAD_FAILURES.map(([what, pathname, answer, file]) => ({
    name: `A part that did not load is named in a message box with "Start again": ${what}`,
    async run(t) {
      const stop = t.server.intercept(pathname, answer);
      try {
        await openLoading(t, '/Tumbrik.html');
        await reportsLoadFailure(t, file);
      } finally {
        stop();
      }
      await t.page.keyboard.press('Enter');  // the box's OK
      assert.equal(await t.messageBox(), null);
      // Started again, the part loads (a script with the whole page).
      const reload = file.endsWith('.js') ? t.page.waitForNavigation({ waitUntil: 'domcontentloaded' }) : null;
      await t.page.click('#restart');
      await reload;
      await t.waitForWindow('Form1');
      assert.equal((await pageState(t)).status, 'Tumbrik is running.');
    },
  })),
  {
    name: 'Opened from the disk, where Chromium fetches nothing: the .wasm is named in a message box',
    browsers: ['chromium'],
    async run(t) {
      await t.page.goto('file://' + path.join(SITE, 'Tumbrik.html'), { waitUntil: 'domcontentloaded' });
      await reportsLoadFailure(t, 'js/Tumbrik.wasm');
      const box = await t.messageBox();
      assert.match(box.text, /web server \(scripts\/run\.sh --web\)/, 'the box does not say what the page needs');
    },
  },
  {
    name: 'A .wasm download that stalls ends, after 15 s without progress, in the message box with "Start again"',
    async run(t) {
      const file = fs.readFileSync(path.join(SITE, 'js/Tumbrik.wasm'));
      const held = [];
      const stop = t.server.intercept('/js/Tumbrik.wasm', (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/wasm' });
        res.write(file.subarray(0, 1000));
        held.push(res);  // and nothing more
      });
      try {
        await openLoading(t, '/Tumbrik.html');
        const started = Date.now();
        await t.sleep(12000);
        assert.equal(await t.messageBox(), null, 'the download was given up while it might still go on');
        await reportsLoadFailure(t, 'js/Tumbrik.wasm');
        assert.ok(Date.now() - started < 25000);
        assert.match((await t.messageBox()).text, /no progress for 15 s/);
      } finally {
        stop();
        for (const res of held) res.destroy();
      }
      await t.page.keyboard.press('Enter');
      await t.page.click('#restart');
      await t.waitForWindow('Form1');
      assert.equal((await pageState(t)).status, 'Tumbrik is running.');
    },
  },
  {
    name: '"Start again" makes a fresh instance of the program compiled once, with no download, also once the connection is gone',
    async run(t) {
      let asked = 0;
      await t.open('/Tumbrik.html', 'Form1');
      const stop = t.server.intercept('/js/Tumbrik.wasm', (req, res) => {
        ++asked;
        res.socket.destroy();
      });
      try {
        for (let i = 0; i < 2; ++i) {
          await t.clickTitleButton(await t.window('Form1'), 'Close');
          await t.ended(0);
          await t.page.click('#restart');
          await t.waitForWindow('Form1');
          assert.equal((await pageState(t)).status, 'Tumbrik is running.');
          assert.equal(await t.messageBox(), null);
        }
      } finally {
        stop();
      }
      assert.equal(asked, 0, 'the .wasm was asked for again');
    },
  },
  {
    name: 'Under a Trusted Types policy the page\'s scripts run; one that forbids the page\'s own policy is named as the cause',
    browsers: ['chromium'],
    async run(t) {
      const demand = "require-trusted-types-for 'script'";
      let stop = t.server.intercept('/Tumbrik.html', (req, res, next) => next(demand));
      try {
        await t.open('/Tumbrik.html', 'Form1');
        assert.equal((await pageState(t)).status, 'Tumbrik is running.');
      } finally {
        stop();
      }
      stop = t.server.intercept('/Tumbrik.html', (req, res, next) => next(demand + "; trusted-types 'none'"));
      try {
        await openLoading(t, '/Tumbrik.html');
        const box = await t.waitFor(() => t.messageBox(), 20000);
        assert.ok(box, 'no message box');
        assert.match(box.text, /Trusted Types policy of the page blocks its scripts/);
      } finally {
        stop();
      }
      // The browser's own report of what the policy refused is expected here.
      const refused = (m) => /Trusted ?Type/i.test(m.text);
      assert.ok(t.console.some(refused));
      t.console.splice(0, t.console.length, ...t.console.filter((m) => !refused(m)));
    },
  },
  {
    name: 'With JavaScript off the page says that the program needs it, instead of loading for ever',
    browsers: ['chromium'],
    async run(t) {
      await t.page.setJavaScriptEnabled(false);
      await t.page.goto(t.origin + '/Tumbrik.html');
      const text = await t.page.$eval('.taskbar', (e) => e.innerText);
      assert.doesNotMatch(text, /loading/);
      assert.match(text, /Tumbrik needs JavaScript/);
    },
  },
];

module.exports = { scenarios };
