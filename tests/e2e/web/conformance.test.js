// The layer's contract as one table (tests/conformance/cases.txt) in Chromium and Firefox: every
// case a fresh start of the conformance program on its page, driven through the browser's own
// mouse and keyboard as a user would, its printed lines read from the console. A case that holds
// on another backend and not here fails here. FORMS_WEB_BROWSERS=chromium runs one browser.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test, before, after } = require('node:test');
const h = require('./harness.js');

const BROWSER_NAMES = (process.env.FORMS_WEB_BROWSERS || 'chromium,firefox').split(',');
const TABLE = path.join(h.ROOT, 'tests/conformance/cases.txt');
// How long a desktop waits before a held key repeats, and between repeats.
const REPEAT_DELAY_MS = 660, REPEAT_INTERVAL_MS = 40;

// The table's operations and how many words each takes (-1: any).
const ARITY = { click: 1, press: 1, release: 0, move: 1, moveto: 2, key: 1, down: 1, up: 1, wait: 1,
                closebox: 0, box: 0, expect: -1, exit: 1 };

function readCases(file) {
  const cases = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((text, i) => {
    const words = text.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (!words.length) return;
    const [op, ...args] = words;
    const where = `cases.txt:${i + 1}: `;
    if (op === 'case') {
      if (!args.length || (args.length > 1 && args[1] !== 'except')) throw new Error(where + 'case NAME [except BACKEND...]');
      cases.push({ name: args[0], except: args.slice(2), steps: [], line: i + 1 });
      return;
    }
    if (!(op in ARITY)) throw new Error(where + 'unknown operation ' + op);
    if (ARITY[op] >= 0 && args.length !== ARITY[op]) throw new Error(`${where}${op} takes ${ARITY[op]} argument(s)`);
    if (!cases.length) throw new Error(where + 'an operation before the first case');
    cases.at(-1).steps.push({ op, args, line: i + 1 });
  });
  return cases;
}

// A key as the table names it ("Shift+Tab", "Alt+F4") as the driver's keys, modifiers first.
function chord(name) {
  const parts = name.split('+');
  return parts.map((k) => ({ Space: ' ', Shift: 'Shift', Alt: 'Alt' })[k] || k);
}

// The program's own lines on the console: what it prints goes to console.log; its error reports
// (console.error) and the page's lines are left out, and a line of the program never holds ": ".
function programLines(consoleLines) {
  return consoleLines.filter((m) => m.type === 'log' && !m.text.includes(': ')).map((m) => m.text);
}

async function runCase(page, origin, c) {
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => consoleLines.push({ type: 'pageerror', text: String(e.message || e) }));
  await page.goto(origin + '/tests/conformance.html');
  const window = await h.waitFor(async () => (await h.lookAtWindows(page)).find((w) => w.shown && !w.busy), 20000);
  assert.ok(window, 'the program shows no window');
  // Where each control is, as the program says at start.
  const controls = {};
  assert.ok(await h.waitFor(() => programLines(consoleLines).some((l) => l.startsWith('control '))));
  await new Promise((r) => setTimeout(r, 100));
  const atStart = programLines(consoleLines);
  for (const l of atStart.filter((x) => x.startsWith('control '))) {
    const [, name, left, top, width, height] = l.split(' ');
    controls[name] = { x: +left + (width >> 1), y: +top + (height >> 1) };
  }
  assert.deepEqual(atStart.filter((x) => !x.startsWith('control ')), [], 'lines before any input');
  let seen = atStart.length;
  const client = window.client;
  const pointAt = (x, y) => page.mouse.move(client.left + x, client.top + y);
  const at = (name) => {
    if (!controls[name]) throw new Error('no control ' + name);
    return pointAt(controls[name].x, controls[name].y);
  };
  const held = new Map();  // a key held down -> its repeats
  const hold = (key) => {
    held.set(key, null);
    return page.keyboard.down(key);
  };
  for (const step of c.steps) {
    const where = `cases.txt:${step.line}`;
    const [arg] = step.args;
    switch (step.op) {
      case 'click': await at(arg); await page.mouse.down(); await page.mouse.up(); break;
      case 'press': await at(arg); await page.mouse.down(); break;
      case 'release': await page.mouse.up(); break;
      case 'move': await at(arg); break;
      case 'moveto': await pointAt(+step.args[0], +step.args[1]); break;
      case 'key': {
        const keys = chord(arg);
        for (const k of keys) await page.keyboard.down(k);
        for (const k of keys.reverse()) await page.keyboard.up(k);
        break;
      }
      case 'down': await hold(chord(arg).at(-1)); break;
      case 'up': held.delete(chord(arg).at(-1)); await page.keyboard.up(chord(arg).at(-1)); break;
      case 'wait': {
        // A held key repeats meanwhile, as on the desktop.
        const end = Date.now() + +arg;
        let next = Date.now() + REPEAT_DELAY_MS;
        while (Date.now() < end) {
          const step = Math.min(end, next) - Date.now();
          if (step > 0) await new Promise((r) => setTimeout(r, step));
          if (Date.now() >= next && Date.now() < end) {
            for (const key of held.keys()) await page.keyboard.down(key);
            next += REPEAT_INTERVAL_MS;
          }
        }
        break;
      }
      case 'closebox': await page.click('#desktop > .window[aria-label="Conformance"] .title-button[aria-label="Close"]'); break;
      case 'box': {
        const box = await h.waitFor(() => page.evaluate(() => document.querySelector('.message-box .message-text')?.textContent), 5000);
        assert.ok(box, `${where}: no message box`);
        assert.match(box, /thrown by a handler on purpose/, where);
        await page.keyboard.press('Enter');
        assert.ok(await h.waitFor(() => page.evaluate(() => !document.querySelector('.message-box'))), `${where}: the box stays`);
        break;
      }
      case 'expect': {
        // Input has been handled once the lines expected are there and no more come.
        await h.waitFor(() => programLines(consoleLines).length >= seen + step.args.length, 5000);
        await new Promise((r) => setTimeout(r, 400));
        const all = programLines(consoleLines);
        assert.deepEqual(all.slice(seen), step.args, where);
        seen = all.length;
        break;
      }
      case 'exit': {
        const bar = await h.waitFor(async () => {
          const b = await h.taskbar(page);
          return b.restart ? b : null;
        }, 10000);
        assert.ok(bar, `${where}: the program goes on`);
        assert.match(bar.status, +arg === 0 ? /has ended\.$/ : /ended with an error/, where);
        await new Promise((r) => setTimeout(r, 400));
        assert.equal(programLines(consoleLines).length, seen, `${where}: printed after the end`);
        break;
      }
      default: throw new Error(`${where}: unknown operation ${step.op}`);
    }
  }
  const errors = consoleLines.filter((m) => m.type === 'pageerror');
  assert.deepEqual(errors, [], 'the page raised script errors');
}

const CASES = readCases(TABLE);

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server.close(); });

test('the table reads', () => {
  assert.ok(CASES.length >= 10, `${CASES.length} cases`);
  assert.throws(() => readCases.call(null, path.join(h.ROOT, 'README.md')), /unknown operation/);
});

for (const name of BROWSER_NAMES) {
  describe(name, () => {
    let browser;
    before(async () => { browser = await h.launch(name); });
    after(async () => { await browser.close(); });
    for (const c of CASES) {
      const skip = c.except.includes('web') && 'the table excepts the browser';
      test(c.name, { timeout: 60000, skip }, async () => {
        const page = await browser.newPage();
        try {
          await runCase(page, server.origin, c);
        } finally {
          await page.close();
        }
      });
    }
  });
}
