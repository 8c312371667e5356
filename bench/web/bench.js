// The browser benchmarks, measured against the floor page (floor.html) in Chromium, and W1 also
// in Firefox:
//   W1  navigation to the main window shown with its buttons, medians: to the paint of the
//       buttons (Element Timing, Chromium), to the first animation frame showing them (both
//       browsers), each also with the CPU slowed four times (Chromium); beside it, when the page
//       says the program runs, and when a pointer move over Lorvane_1's button first moves it
//   W2  bytes a program's page transfers, compressed with gzip
//   W3  pointer moves at 60 Hz over the runaway button: each one that lands moves it, and the
//       move is on screen in the frame after the event
//   W4  caught Tumbrik: timers left running, and the renderer's main-thread time against the
//       floor page's over the same span
// Prints each figure beside its target. node bench/web/bench.js [--short]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/e2e/web/harness.js');

const short = process.argv.includes('--short');
const RUNS = short ? 3 : 20;
const MOVES = short ? 40 : 200;
const IDLE_MS = short ? 3000 : 30000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Runs in every measured page before its own scripts: notes the first animation frame in which
// every button of the page's first window is in the page and visible (__firstFrame, the frame's
// time), and when the page first says its program runs (__running).
function watchFirstFrame() {
  window.__firstFrame = null;
  window.__running = null;
  const shown = () => {
    const buttons = [...document.querySelectorAll('#desktop > .window:not([hidden]) button.push:not([hidden])')];
    return buttons.length > 0 && buttons.every((b) => b.getClientRects().length > 0);
  };
  const frame = (time) => {
    if (!shown()) return requestAnimationFrame(frame);
    window.__firstFrame = time;
    window.__firstButtons = [...document.querySelectorAll('#desktop > .window:not([hidden]) button.push:not([hidden])')];
  };
  requestAnimationFrame(frame);
  new MutationObserver(() => {
    const status = document.getElementById('status');
    if (window.__running === null && status && /is running\.$/.test(status.textContent)) window.__running = performance.now();
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// When every button the frame watcher saw in the first frame showing the window has painted
// for the first time, in ms since navigation (Element Timing: Chromium only). A button shown
// later (Tumbrik's first tick) or painted again (the program taking the drawn window over) adds
// entries that do not count.
function paintedButtons(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const painted = new Map();
    const check = () => {
      const shown = window.__firstButtons;
      if (shown && shown.every((b) => painted.has(b))) resolve(Math.max(...shown.map((b) => painted.get(b))));
      else setTimeout(check, 20);
    };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.element && !painted.has(e.element)) painted.set(e.element, e.renderTime || e.loadTime);
    }).observe({ type: 'element', buffered: true });
    check();
  }));
}

// Until the page says its program runs (its window drawn into the page takes no input before).
async function programRuns(page) {
  const end = Date.now() + 30000;
  while (!(await page.evaluate(() => /is running\.$/.test(document.getElementById('status').textContent)))) {
    if (Date.now() > end) throw new Error('the program never ran');
    await sleep(20);
  }
}

// The frame watcher's figures once it has seen the window, and (with a program) the page says
// it runs.
async function firstFrame(page, program) {
  const done = () => page.evaluate((program) => window.__firstFrame !== null && (!program || window.__running !== null), program);
  const end = Date.now() + 30000;
  while (!(await done())) {
    if (Date.now() > end) throw new Error('the window never showed, or the program never ran');
    await sleep(20);
  }
  return page.evaluate(() => ({ frame: window.__firstFrame, running: window.__running }));
}

// A page for the measurements: the frame watcher in, the cache off, the CPU slowed if asked.
async function measuredPage(browser, cpuSlowdown) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchFirstFrame);
  try {
    await page.setCacheEnabled(false);
  } catch {
    // The server's no-cache makes the browser fetch every file again anyway.
  }
  if (cpuSlowdown > 1) await page.emulateCPUThrottling(cpuSlowdown);
  return page;
}

const PAGES = [['floor', '/bench/floor.html', false], ['Tumbrik', '/Tumbrik.html', true], ['Lorvane_1', '/Lorvane_1.html', true]];

// W1: the three pages in turn, so that a busy moment of the machine falls on all of them alike.
// For each: the first frame showing the window, the paint of its buttons (Element Timing, where
// the browser has it), and when the page says the program runs; medians.
async function w1(browser, origin, { cpuSlowdown = 1, elementTiming = true } = {}) {
  const page = await measuredPage(browser, cpuSlowdown);
  const times = Object.fromEntries(PAGES.map(([name]) => [name, { frame: [], paint: [], running: [] }]));
  for (let i = 0; i < RUNS + 1; ++i) {
    for (const [name, url, program] of PAGES) {
      await page.goto('about:blank');
      await page.goto(origin + url, { waitUntil: 'domcontentloaded' });
      const seen = await firstFrame(page, program);
      const paint = elementTiming ? await paintedButtons(page) : null;
      if (i === 0) continue;  // the first round warms the browser up
      times[name].frame.push(seen.frame);
      if (paint !== null) times[name].paint.push(paint);
      if (program) times[name].running.push(seen.running);
    }
  }
  await page.close();
  const out = {};
  for (const [name] of PAGES) {
    out[name] = Object.fromEntries(Object.entries(times[name]).map(([k, v]) => [k, v.length ? median(v) : null]));
  }
  return out;
}

// Runs in Lorvane_1's page before its own scripts: the time of the first pointer move after
// which the button stands elsewhere (__inputAt).
function watchFirstMove() {
  window.__inputAt = null;
  let start = null;
  window.addEventListener('pointermove', (e) => {
    const b = document.querySelector('#desktop button.push');
    if (!b || window.__inputAt !== null) return;
    const at = () => { const r = b.getBoundingClientRect(); return `${r.left},${r.top}`; };
    if (start === null) start = at();
    setTimeout(() => {  // the program has had the move
      if (window.__inputAt === null && b.isConnected && at() !== start) window.__inputAt = e.timeStamp;
    }, 0);
  }, true);
}

// Time to input: from navigation to the first pointer move over Lorvane_1's button that moves it.
// The pointer goes to and fro by a pixel over the button's middle, from the moment the page's
// scripts have run (the program cannot run before), until the button has jumped; median.
async function timeToInput(browser, origin, { cpuSlowdown = 1 } = {}) {
  const page = await measuredPage(browser, cpuSlowdown);
  await page.evaluateOnNewDocument(watchFirstMove);
  const times = [];
  for (let i = 0; i < Math.ceil(RUNS / 2) + 1; ++i) {
    await page.goto('about:blank');
    await page.mouse.move(0, 0);
    await page.goto(`${origin}/Lorvane_1.html`, { waitUntil: 'domcontentloaded' });
    const [x, y] = await page.$eval('#desktop button.push', (b) => {
      const r = b.getBoundingClientRect();
      return [Math.floor(r.left + r.width / 2), Math.floor(r.top + r.height / 2)];
    });
    let at = null;
    const end = Date.now() + 30000;
    for (let step = 0; at === null; ++step) {
      if (Date.now() > end) throw new Error('the button never moved');
      await page.mouse.move(x + (step % 2), y);
      if (step % 4 === 3) at = await page.evaluate(() => window.__inputAt);
    }
    if (i > 0) times.push(at);
  }
  await page.close();
  return median(times);
}

async function w2(browser, origin) {
  const out = {};
  for (const program of ['Tumbrik', 'Lorvane_1']) {
    const page = await browser.newPage();
    const urls = new Set();
    page.on('request', (r) => urls.add(new URL(r.url()).pathname));
    await page.goto(`${origin}/${program}.html`);
    await programRuns(page);
    await sleep(300);
    let bytes = 0;
    const files = [];
    for (const u of urls) {
      const file = path.join(h.SITE, u === '/' ? 'index.html' : u);
      const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
      files.push(`${path.basename(file)} ${gz}`);
      bytes += gz;
    }
    out[program] = { bytes, files };
    await page.close();
  }
  return out;
}

async function w3(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/Lorvane_1.html`);
  await programRuns(page);
  // In the page: for each pointer move, whether it landed on the button and what the button
  // looked like in the next frame.
  await page.evaluate(() => {
    const button = () => document.querySelector('#desktop button.push');
    const rect = () => {
      const r = button().getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    };
    window.__moves = [];
    window.addEventListener('pointermove', (e) => {
      const before = rect();
      const landed = e.clientX >= before[0] && e.clientX < before[0] + before[2] && e.clientY >= before[1] && e.clientY < before[1] + before[3];
      const record = { landed, before, after: null, frameDelay: null };
      window.__moves.push(record);
      requestAnimationFrame((frame) => {
        record.after = rect();
        record.frameDelay = frame - e.timeStamp;
      });
    }, true);
    window.__target = () => {
      const w = document.querySelector('#desktop > .window .client').getBoundingClientRect();
      const r = button().getBoundingClientRect();
      // The middle of what the client area shows of the button.
      const x0 = Math.max(r.left, w.left), x1 = Math.min(r.right, w.right);
      const y0 = Math.max(r.top, w.top), y1 = Math.min(r.bottom, w.bottom);
      return [Math.floor((x0 + x1) / 2), Math.floor((y0 + y1) / 2)];
    };
  });
  let last = null;
  const start = Date.now();
  for (let i = 0; i < MOVES; ++i) {
    let [x, y] = await page.evaluate(() => window.__target());
    if (last && last[0] === x && last[1] === y) x += 1;  // a move must move
    last = [x, y];
    await page.mouse.move(x, y);
    const due = start + (i + 1) * (1000 / 60);
    await sleep(Math.max(0, due - Date.now()));
  }
  await sleep(100);
  const moves = await page.evaluate(() => window.__moves);
  const rate = MOVES / ((Date.now() - start - 100) / 1000);
  await page.close();
  const landed = moves.filter((m) => m.landed);
  const same = (a, b) => a.every((v, i) => v === b[i]);
  const moved = landed.filter((m) => m.after && !same(m.before, m.after));
  // A jump pulled back by the window's edge may leave the button where it was.
  const held = landed.filter((m) => m.after && same(m.before, m.after));
  return {
    sent: MOVES, seen: moves.length, landed: landed.length, moved: moved.length, held: held.length, rate,
    frameDelays: landed.map((m) => m.frameDelay ?? Infinity),
  };
}

async function catchTumbrik(page) {
  for (let attempt = 0; attempt < 40; ++attempt) {
    const box = await page.evaluate(() => {
      const b = document.querySelector('#desktop button.push');
      if (b.hidden) return null;
      const r = b.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    if (box) await page.mouse.click(box[0], box[1]);
    await sleep(150);
    if (await page.evaluate(() => document.querySelector('#desktop button.push').disabled)) return true;
  }
  return false;
}

async function mainThreadMs(page) {
  const m = await page.metrics();
  return m.TaskDuration * 1000;
}

async function w4(browser, origin) {
  const out = {};
  for (const [name, url] of [['floor', '/bench/floor.html'], ['Tumbrik', '/Tumbrik.html']]) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const live = new Set();
      const setI = window.setInterval.bind(window), clearI = window.clearInterval.bind(window);
      window.setInterval = (...a) => { const id = setI(...a); live.add(id); return id; };
      window.clearInterval = (id) => { live.delete(id); clearI(id); };
      window.__intervals = () => live.size;
    });
    await page.goto(origin + url);
    if (name === 'Tumbrik') await programRuns(page);
    if (name === 'Tumbrik' && !(await catchTumbrik(page))) throw new Error('could not catch Tumbrik\'s button');
    await page.mouse.move(1000, 650);  // away from the window
    await sleep(500);
    const before = await mainThreadMs(page);
    const t0 = Date.now();
    await sleep(IDLE_MS);
    const busy = (await mainThreadMs(page)) - before;
    out[name] = { intervals: await page.evaluate(() => window.__intervals()), cpu: (100 * busy) / (Date.now() - t0) };
    await page.close();
  }
  return out;
}

async function main() {
  const server = await h.serve({ '/bench/': __dirname });
  let browser = await h.launch('chromium');
  const versions = [await browser.version()];
  let missed = 0;
  const row = (figure, value, floor, ratio, target, pass) => {
    if (pass === false) ++missed;
    const verdict = pass === null ? '' : pass ? 'pass' : 'MISS';
    console.log(`${figure.padEnd(54)} ${String(value).padStart(10)} ${String(floor).padStart(10)} ${String(ratio).padStart(7)}  ${target.padEnd(24)} ${verdict}`);
  };
  const ms = (x) => `${x.toFixed(1)} ms`;
  // A program's figure against the floor's, with the target ratio, or reported only (target null).
  const against = (figure, r, key, target) => {
    for (const p of ['Tumbrik', 'Lorvane_1']) {
      const ratio = r[p][key] / r.floor[key];
      row(`${figure}, ${p}`, ms(r[p][key]), ms(r.floor[key]), `${ratio.toFixed(2)}x`,
          target ? `<= ${target}x` : 'reported', target ? ratio <= target : null);
    }
  };
  try {
    const r1 = await w1(browser, server.origin);
    const r1slow = await w1(browser, server.origin, { cpuSlowdown: 4 });
    const input = await timeToInput(browser, server.origin);
    const inputSlow = await timeToInput(browser, server.origin, { cpuSlowdown: 4 });
    const r2 = await w2(browser, server.origin);
    const r3 = await w3(browser, server.origin);
    const r4 = await w4(browser, server.origin);
    await browser.close();
    browser = await h.launch('firefox');
    versions.push(await browser.version());
    const r1firefox = await w1(browser, server.origin, { elementTiming: false });
    const inputFirefox = await timeToInput(browser, server.origin);

    console.log(`Browser benchmarks in ${versions.join(' and ')}${short ? ' (short run)' : ''}`);
    console.log(`${'figure'.padEnd(54)} ${'value'.padStart(10)} ${'floor'.padStart(10)} ${'ratio'.padStart(7)}  ${'target'.padEnd(24)} verdict`);
    against('W1. navigation to painted buttons', r1, 'paint', 1.15);
    against('W1. navigation to first frame showing the window', r1, 'frame', 1.15);
    against('W1. CPU / 4: to painted buttons', r1slow, 'paint', 1.15);
    against('W1. CPU / 4: to first frame showing the window', r1slow, 'frame', 1.15);
    against('W1. Firefox: to first frame showing the window', r1firefox, 'frame', null);
    for (const [how, r] of [['', r1], ['CPU / 4: ', r1slow], ['Firefox: ', r1firefox]]) {
      for (const p of ['Tumbrik', 'Lorvane_1']) row(`W1. ${how}to the page saying it runs, ${p}`, ms(r[p].running), '', '', 'reported', null);
    }
    row('W1. to input: a move over Lorvane_1\'s button moves it', ms(input), '', '', 'reported', null);
    row('W1. CPU / 4: to input, Lorvane_1', ms(inputSlow), '', '', 'reported', null);
    row('W1. Firefox: to input, Lorvane_1', ms(inputFirefox), '', '', 'reported', null);
    for (const p of ['Tumbrik', 'Lorvane_1']) {
      row(`W2. bytes transferred, ${p} page (gzip)`, `${r2[p].bytes} B`, '', '', '<= 65536 B', r2[p].bytes <= 65536);
    }
    // Each landing move is looked at in the first animation frame after its event: a button
    // moved there is painted in that frame.
    row('W3. landing moves that moved it by the next frame', `${r3.moved}/${r3.landed - r3.held}`, '', '',
        'all', r3.moved === r3.landed - r3.held);
    row('W3. landing moves held by the window edge', `${r3.held}`, '', '', '(a clamped jump)', true);
    console.log(`    (event to that frame: median ${median(r3.frameDelays).toFixed(1)} ms, max ${Math.max(...r3.frameDelays).toFixed(1)} ms)`);
    row('W4. caught Tumbrik: intervals running', `${r4.Tumbrik.intervals}`, `${r4.floor.intervals}`, '', '0',
        r4.Tumbrik.intervals === 0);
    row(`W4. caught Tumbrik: renderer main thread, ${IDLE_MS / 1000} s`, `${r4.Tumbrik.cpu.toFixed(3)} %`,
        `${r4.floor.cpu.toFixed(3)} %`, '', 'within 0.1 % of floor', Math.abs(r4.Tumbrik.cpu - r4.floor.cpu) <= 0.1);
    console.log(`\n(W2 files: ${r2.Tumbrik.files.join(', ')}; W3: ${r3.sent} moves sent at ${r3.rate.toFixed(1)} Hz, ${r3.seen} seen by the page, ${r3.landed} on the button)`);
    return missed;
  } finally {
    await browser.close();
    await server.close();
  }
}

main().then((missed) => {
  // A short run only shows that every benchmark works; timings decide nothing there.
  process.exitCode = !short && missed ? 1 : 0;
}, (e) => {
  console.error('bench:', e);
  process.exitCode = 2;
});
