// Runs every scenario (scenarios.js, loading.js) in Chromium and in Firefox, each page served on 127.0.0.1
// under the site's content security policy; then checks that the pages asked no other origin
// for anything and left nothing stored. FORMS_WEB_BROWSERS=chromium runs one browser;
// FORMS_WEB_SCREENSHOTS=docs/screenshots saves the README's pictures on the way.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test, before, after } = require('node:test');
const h = require('./harness.js');
const scenarios = [...require('./scenarios.js').scenarios, ...require('./loading.js').scenarios];

const BROWSER_NAMES = (process.env.FORMS_WEB_BROWSERS || 'chromium,firefox').split(',');

// Runs in every page before its own scripts: counts the intervals and timeouts it keeps, so a
// test can see that no timer runs.
function countTimers() {
  const live = new Set();
  const setI = window.setInterval.bind(window), clearI = window.clearInterval.bind(window);
  const setT = window.setTimeout.bind(window), clearT = window.clearTimeout.bind(window);
  window.setInterval = (...a) => { const id = setI(...a); live.add('i' + id); return id; };
  window.clearInterval = (id) => { live.delete('i' + id); clearI(id); };
  window.setTimeout = (f, ...a) => {
    const id = setT((...b) => { live.delete('t' + id); if (typeof f === 'function') f(...b); }, ...a);
    live.add('t' + id);
    return id;
  };
  window.clearTimeout = (id) => { live.delete('t' + id); clearT(id); };
  window.__formsTimers = () => live.size;
}

function pageContext(page, browserName, server, consoleLines) {
  const origin = server.origin;
  const t = {
    page,
    browser: browserName,
    browserName,
    server,
    origin,
    console: consoleLines,
    sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
    waitFor: h.waitFor,
    windows: () => h.lookAtWindows(page),
    taskbar: () => h.taskbar(page),
    async window(caption) {
      return (await t.windows()).find((w) => w.caption === caption) || null;
    },
    async waitForWindow(caption) {
      const w = await h.waitFor(async () => {
        const x = await t.window(caption);
        return x && x.shown && !x.busy ? x : null;
      }, 20000);
      assert.ok(w, `no window "${caption}" appeared`);
      return w;
    },
    async open(path, caption) {
      await page.goto(origin + path);
      return t.waitForWindow(caption);
    },
    async ended(status) {
      const bar = await h.waitFor(async () => {
        const b = await t.taskbar();
        return b.restart ? b : null;
      });
      assert.ok(bar, 'the page does not say that the program has ended');
      assert.match(bar.status, status === 0 ? /has ended\.$/ : /ended with an error/);
    },
    moveTo: (w, x, y) => page.mouse.move(w.client.left + x, w.client.top + y),
    async clickButton(w, caption) {
      const b = w.buttons.find((x) => x.caption === caption);
      assert.ok(b, `no button "${caption}"`);
      await page.mouse.click(w.client.left + b.left + b.width / 2, w.client.top + b.top + b.height / 2);
    },
    // Tumbrik's jumping button, pressed in its middle (press(x, y): a click or a tap) each time it
    // shows until one press catches it: the caught button, or null after 20 tries.
    async catchJumping(w, press) {
      for (let attempt = 0; attempt < 20; ++attempt) {
        const b = await t.waitFor(async () => {
          const x = (await t.window(w.caption)).buttons[0];
          return x.shown ? x : null;
        });
        await press(w.client.left + b.left + b.width / 2, w.client.top + b.top + b.height / 2);
        const caught = await t.waitFor(async () => {
          const x = (await t.window(w.caption)).buttons[0];
          return x.enabled ? null : x;
        }, 700);
        if (caught) return caught;
      }
      return null;
    },
    async clickTitleButton(w, label) {
      await page.click(`#desktop > .window[aria-label="${w.caption}"] .title-button[aria-label="${label}"]`);
    },
    async drag(x, y, dx, dy) {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + dx, y + dy, { steps: 4 });
      await page.mouse.up();
    },
    // A touch screen: a phone's or a tablet's page, turned or resized with setViewport.
    phone: (width, height) => page.setViewport({ width, height, isMobile: true, hasTouch: true }),
    tap: (x, y) => page.touchscreen.tap(x, y),
    async slide(points) {
      await page.touchscreen.touchStart(...points[0]);
      for (const p of points.slice(1)) await page.touchscreen.touchMove(...p);
      await page.touchscreen.touchEnd();
    },
    // The work area: the desktop above the task bar, in whole pixels.
    desktop: () => page.$eval('#desktop', (d) => {
      const r = d.getBoundingClientRect();
      return { width: Math.floor(r.width), height: Math.floor(r.height) };
    }),
    // Whether the page is wider than the view: a phone would scroll it sideways or zoom out.
    sidewaysScroll: () => page.evaluate(() => document.documentElement.scrollWidth > innerWidth ||
                                              document.body.scrollWidth > innerWidth ||
                                              (visualViewport && visualViewport.scale !== 1)),
    // The README's pictures: with FORMS_WEB_SCREENSHOTS=docs/screenshots, Chromium saves the
    // page as it is now under that name.
    async keepScreenshot(name) {
      const folder = process.env.FORMS_WEB_SCREENSHOTS;
      if (folder && browserName === 'chromium') await page.screenshot({ path: path.resolve(h.ROOT, folder, name + '.png') });
    },
    liveTimers: () => page.evaluate(() => window.__formsTimers()),
    messageBox: () => page.evaluate(() => {
      const box = document.querySelector('.message-box');
      return box ? { title: box.querySelector('.title-text').textContent, text: box.querySelector('.message-text').textContent } : null;
    }),
  };
  return t;
}

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server.close(); });

for (const name of BROWSER_NAMES) {
  describe(name, () => {
    let browser;
    const requests = [];
    before(async () => { browser = await h.launch(name); });
    after(async () => { await browser.close(); });

    for (const scenario of scenarios) {
      const skip = scenario.browsers && !scenario.browsers.includes(name) && `only in ${scenario.browsers.join(', ')}`;
      test(scenario.name, { timeout: 120000, skip }, async () => {
        const page = await browser.newPage();
        const consoleLines = [];
        page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
        page.on('pageerror', (e) => consoleLines.push({ type: 'pageerror', text: String(e.message || e) }));
        page.on('request', (r) => requests.push(r.url()));
        await page.evaluateOnNewDocument(countTimers);
        try {
          await scenario.run(pageContext(page, name, server, consoleLines));
          const errors = consoleLines.filter((m) => m.type === 'pageerror' || /Content.Security.Policy|CSP/i.test(m.text));
          assert.deepEqual(errors, [], 'the page raised script errors or broke its content security policy');
        } finally {
          await page.close();
        }
      });
    }

    test('no request went to another origin, and nothing was stored', async () => {
      assert.ok(requests.length > 0);
      // file: is the page opened from the disk.
      const foreign = requests.filter((u) => !u.startsWith(server.origin + '/') && !/^(data|file):/.test(u));
      assert.deepEqual(foreign, []);
      const page = await browser.newPage();
      try {
        await page.goto(server.origin + '/index.html');
        const stored = await page.evaluate(async () => ({
          cookies: document.cookie,
          localStorage: localStorage.length,
          sessionStorage: sessionStorage.length,
          indexedDB: indexedDB.databases ? (await indexedDB.databases()).length : 0,
          serviceWorkers: navigator.serviceWorker ? (await navigator.serviceWorker.getRegistrations()).length : 0,
          caches: typeof caches !== 'undefined' ? (await caches.keys()).length : 0,
        }));
        assert.deepEqual(stored, { cookies: '', localStorage: 0, sessionStorage: 0, indexedDB: 0, serviceWorkers: 0, caches: 0 });
        assert.deepEqual(await page.cookies(), []);
      } finally {
        await page.close();
      }
    });
  });
}
