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

module.exports = { edgeRows };
