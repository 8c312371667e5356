// Draws a program's first frame into its page at build time, so that the page shows the window
// before any script has run. The program runs in headless Chromium, on the site as built, up to
// the moment it waits for input with its first window shown (its timers held, so that none has
// ticked); the windows then on the desktop are kept as the desktop made them, marked busy, with
// the focused element marked autofocus, and put into the page, their styles into a stylesheet
// of the page's own (css/<page>.css beside it), which also takes in the stylesheets the page
// linked, so that the page loads one. When the page runs, the program takes those very
// elements over (desktop.js, Prerendered).
//
//   node prerender.js <chromium> <site folder> <page without the frame> <page to write>
//
// The page is served as <site folder>/<its file name>, beside the scripts it loads, under the
// site's content security policy. Chromium is driven over its debugging pipe (file descriptors 3
// and 4, messages ended by NUL), so nothing beyond node and the browser is needed.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const [chromium, site, bare, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node prerender.js <chromium> <site folder> <page without the frame> <page to write>');
  process.exit(2);
}
const pageName = path.basename(output);
const TIMEOUT_MS = 120000;
const VIEWPORT = { width: 1024, height: 700 };
const { CSP, TYPES } = require('./hosting.js');

// Runs before the page's scripts: intervals are noted and never fire.
const HOLD_TIMERS = 'window.setInterval = function () { return 1; }; window.clearInterval = function () {};';

// In the page: whether the first window shows, the program has ended, or neither yet.
const STATE = `(() => {
  if (document.querySelector('#desktop > .window:not([hidden])')) return 'shown';
  return document.getElementById('restart').hidden ? 'loading' : 'ended: ' + document.getElementById('status').textContent;
})()`;

// In the page: the shown windows' markup, each marked busy, the focused element autofocus. The
// site's policy allows no style attribute in the page's HTML: each element's style becomes a rule
// of the page's own stylesheet, for the element marked data-prerendered with its number. The
// rule outweighs the classic stylesheet's as the style attribute did (an id and an attribute
// against its classes), and the mark goes when the program takes the element over.
const FRAME = `(async () => {
  // The program's icon, drawn as an SVG symbol from the picture the title bars show, one path
  // per colour, pixel for pixel: the title bars refer to it (desktop.js, titleIcon) and the
  // page asks for no picture before its first paint. A row's run of one colour that lies under
  // the same run of the row above lengthens that one's rectangle (fewer bytes in the page).
  const icon = document.querySelector('#desktop img.title-icon');
  let symbol = '';
  if (icon) {
    await icon.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 16;
    const context = canvas.getContext('2d');
    context.drawImage(icon, 0, 0, 16, 16);
    const pixels = context.getImageData(0, 0, 16, 16).data;
    const runs = new Map();  // colour -> its rectangles, { x, y, w, h }
    for (let y = 0; y < 16; ++y) {
      for (let x = 0; x < 16;) {
        const at = (y * 16 + x) * 4;
        const colour = pixels.slice(at, at + 4).join();
        const start = x;
        while (x < 16 && pixels.slice((y * 16 + x) * 4, (y * 16 + x) * 4 + 4).join() === colour) ++x;
        if (pixels[at + 3] === 0) continue;
        if (!runs.has(colour)) runs.set(colour, []);
        const rects = runs.get(colour);
        const above = rects.find((box) => box.x === start && box.w === x - start && box.y + box.h === y);
        if (above) ++above.h;
        else rects.push({ x: start, y, w: x - start, h: 1 });
      }
    }
    const paths = [...runs].map(([colour, rects]) => {
      const d = rects.map((box) => 'M' + box.x + ' ' + box.y + 'h' + box.w + 'v' + box.h + 'H' + box.x + 'z').join('');
      const [r, g, b, a] = colour.split(',').map(Number);
      const opacity = a === 255 ? '' : ' fill-opacity="' + (a / 255).toFixed(3) + '"';
      return '<path fill="rgb(' + r + ',' + g + ',' + b + ')"' + opacity + ' d="' + d + '"/>';
    });
    symbol = '<svg class="icons" aria-hidden="true"><symbol id="program-icon" viewBox="0 0 16 16" shape-rendering="crispEdges">' +
             paths.join('') + '</symbol></svg>';
  }
  const focused = document.activeElement;
  const mark = focused && focused !== document.body && document.getElementById('desktop').contains(focused);
  if (mark) focused.setAttribute('autofocus', '');
  const rules = [];
  const markup = [...document.querySelectorAll('#desktop > .window:not([hidden])')].map((w) => {
    const copy = w.cloneNode(true);
    copy.setAttribute('aria-busy', 'true');
    for (const img of copy.querySelectorAll('img.title-icon')) {
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      for (const [k, v] of [['class', 'title-icon'], ['width', 16], ['height', 16], ['aria-hidden', 'true']]) svg.setAttribute(k, v);
      const use = document.createElementNS('http://www.w3.org/2000/svg', 'use');
      use.setAttribute('href', '#program-icon');
      svg.appendChild(use);
      img.replaceWith(svg);
    }
    for (const e of [copy, ...copy.querySelectorAll('[style]')]) {
      if (!e.hasAttribute('style')) continue;
      e.setAttribute('data-prerendered', rules.length + 1);
      rules.push('#desktop [data-prerendered="' + (rules.length + 1) + '"] { ' + e.getAttribute('style') + ' }');
      e.removeAttribute('style');
    }
    return copy.outerHTML;
  });
  if (mark) focused.removeAttribute('autofocus');
  return { markup: markup.join('\\n'), rules: rules.join('\\n'), symbol };
})()`;

function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname).replace(/^\/+/, '');
    const file = name === pageName ? bare : path.join(site, name);
    if (!file.startsWith(site) && file !== bare || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Security-Policy': CSP });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The browser's debugging protocol over its pipe.
class Browser {
  constructor(child) {
    this.child = child;
    this.toBrowser = child.stdio[3];
    this.lastId = 0;
    this.waiting = new Map();
    this.listeners = [];
    let pending = '';
    child.stdio[4].setEncoding('utf8');
    child.stdio[4].on('data', (chunk) => {
      const parts = (pending + chunk).split('\0');
      pending = parts.pop();
      for (const part of parts) this.receive(JSON.parse(part));
    });
  }
  receive(message) {
    if (message.id === undefined) {
      for (const listen of this.listeners) listen(message);
      return;
    }
    const { resolve, reject, method } = this.waiting.get(message.id);
    this.waiting.delete(message.id);
    if (message.error) reject(new Error(`${method}: ${message.error.message}`));
    else resolve(message.result);
  }
  send(method, params = {}, sessionId = undefined) {
    const id = ++this.lastId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  }
}

async function prerender() {
  const server = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'prerender-'));
  const child = spawn(chromium, [
    '--headless', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-first-run',
    '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--font-render-hinting=none', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const browser = new Browser(child);
  const timer = setTimeout(() => {
    console.error(`prerender: ${pageName}: no window after ${TIMEOUT_MS / 1000} s\n${stderr}`);
    child.kill();
    process.exit(1);
  }, TIMEOUT_MS);
  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => browser.send(method, params, sessionId);
    const problems = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.exceptionThrown') problems.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
      if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error') problems.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
    });
    await page('Runtime.enable');
    await page('Page.enable');
    await page('Emulation.setDeviceMetricsOverride', { ...VIEWPORT, deviceScaleFactor: 1, mobile: false });
    await page('Page.addScriptToEvaluateOnNewDocument', { source: HOLD_TIMERS });
    await page('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/${pageName}` });
    const evaluate = async (expression) =>
      (await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
    let state;
    while ((state = await evaluate(STATE)) !== 'shown') {
      if (state && state.startsWith('ended') || problems.length) throw new Error(`the program did not show a window: ${state}; ${problems.join('; ')}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    // Each evaluation is a task of its own: the program has gone on to wait for input.
    const frame = await evaluate(FRAME);
    if (problems.length) throw new Error(problems.join('; '));
    let html = fs.readFileSync(bare, 'utf8');
    const desktop = /(<main id="desktop"[^>]*>)(<\/main>)/;
    const links = /<link rel="stylesheet" href="([^"]+)">\n/g;
    const sheets = [...html.matchAll(links)].map((m) => m[1]);
    if (!desktop.test(html) || !sheets.length) throw new Error(`${bare} has no stylesheet or no empty <main id="desktop">`);
    // One stylesheet for the page: its own stylesheets in their order, then the frame's rules.
    // Each further file would be one more request before the first paint.
    const sheet = `css/${path.basename(output, '.html')}.css`;
    const parts = sheets.map((href) => fs.readFileSync(path.join(site, href), 'utf8'));
    let first = true;
    html = html.replace(links, () => (first ? ((first = false), `<link rel="stylesheet" href="${sheet}">\n`) : ''));
    html = html.replace(desktop, (_, open, close) => `${frame.symbol ? frame.symbol + '\n' : ''}${open}\n${frame.markup}\n${close}`);
    fs.writeFileSync(path.join(path.dirname(output), sheet),
                     `${parts.join('\n')}\n${frame.rules}\n`);
    fs.writeFileSync(output, html);
    await browser.send('Browser.close').catch(() => {});
  } finally {
    clearTimeout(timer);
    server.close();
    await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

prerender().catch((e) => {
  console.error(`prerender: ${pageName}: ${e.message}`);
  process.exit(1);
});
