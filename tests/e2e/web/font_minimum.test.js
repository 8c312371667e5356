// The pages in browsers whose user set a minimum font size of 18 pixels, above the programs'
// fonts (11 and 10 pixels): a caption is fitted at the size the browser really draws it at.
// One that fits at that size shows whole; one that fits at no size shows centred, its ends cut
// alike inside the button's bevel, which stays whole (forms/core/caption.h says why).
'use strict';

const assert = require('node:assert/strict');
const { describe, test, before, after } = require('node:test');
const h = require('./harness.js');
const sharpness = require('./sharpness.js');

const BROWSER_NAMES = (process.env.FORMS_WEB_BROWSERS || 'chromium,firefox').split(',');
const LEAST = 18;
// [page, window, button, whether its caption fits at 18 pixels]
const CASES = [
  ['/Tumbrik.html', 'Form1', 'Выход', true],
  ['/Lorvane_1.html', 'MainForm', 'Нажми меня', false],
];

// The caption's letters (the button's text, not its focus rectangle) against the button, in
// CSS pixels, and the size the page set for them.
function caption(page, windowCaption) {
  return page.evaluate((c) => {
    const b = document.querySelector(`#desktop > .window[aria-label="${c}"] button.push:not([hidden])`);
    const r = document.createRange();
    const dots = b.querySelector(':scope > .focus-dots');
    r.setStart(b, dots ? [...b.childNodes].indexOf(dots) + 1 : 0);
    r.setEnd(b, b.childNodes.length);
    const t = r.getBoundingClientRect(), o = b.getBoundingClientRect();
    return { size: b.style.fontSize, left: t.left - o.left, right: o.right - t.right, width: t.width };
  }, windowCaption);
}

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server.close(); });

for (const name of BROWSER_NAMES) {
  describe(`${name} with a minimum font size of ${LEAST}`, () => {
    let browser;
    before(async () => { browser = await h.launch(name, { minimumFontSize: LEAST }); });
    after(async () => { await browser.close(); });

    for (const [path, windowCaption, button, fits] of CASES) {
      test(`"${button}" is drawn at ${LEAST} pixels, ${fits ? 'whole' : 'centred and cut inside its bevel'}`, { timeout: 60000 }, async () => {
        const page = await browser.newPage();
        try {
          await page.goto(server.origin + path);
          const w = await h.waitFor(async () => (await h.lookAtWindows(page))
            .find((x) => x.caption === windowCaption && !x.busy && x.buttons.some((b) => b.caption === button && b.focused)));
          assert.ok(w, `no running window "${windowCaption}" with "${button}" focused`);
          const b = w.buttons.find((x) => x.caption === button);
          await page.mouse.move(0, 690);  // away from the button
          const c = await caption(page, windowCaption);
          assert.equal(c.size, LEAST + 'px', 'the caption is fitted at a size the browser does not draw');
          assert.ok(Math.abs(c.left - c.right) <= 1, `the caption is not centred: ${JSON.stringify(c)}`);
          if (fits) {
            assert.ok(b.captionFits && c.left >= 5, `the caption is cut: ${JSON.stringify(c)}`);
          } else {
            assert.ok(c.width > b.width, `the caption fits after all: ${JSON.stringify(c)}`);
          }
          // The bevel (the three pixels round a focused button) is the same with the caption
          // drawn and without it.
          const clip = { x: w.client.left + b.left, y: w.client.top + b.top, width: b.width, height: b.height };
          const drawn = sharpness.decode(await page.screenshot({ clip }));
          const was = await page.evaluate((c) => {
            const e = document.querySelector(`#desktop > .window[aria-label="${c}"] button.push:not([hidden])`);
            const color = e.style.color;
            e.style.color = 'transparent';
            return color;
          }, windowCaption);
          const bare = sharpness.decode(await page.screenshot({ clip }));
          await page.evaluate((c, color) => {
            document.querySelector(`#desktop > .window[aria-label="${c}"] button.push:not([hidden])`).style.color = color;
          }, windowCaption, was);
          const ring = (x, y) => x < 3 || y < 3 || x >= b.width - 3 || y >= b.height - 3;
          const differ = { ring: 0, inside: 0 };
          for (let y = 0; y < b.height; ++y) {
            for (let x = 0; x < b.width; ++x) {
              const i = (y * b.width + x) * 4;
              if (drawn.data.compare(bare.data, i, i + 4, i, i + 4) !== 0) ++differ[ring(x, y) ? 'ring' : 'inside'];
            }
          }
          assert.ok(differ.inside > 0, 'no caption drawn');
          assert.equal(differ.ring, 0, 'the caption is drawn over the bevel');
        } finally {
          await page.close();
        }
      });
    }
  });
}
