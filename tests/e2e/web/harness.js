// What the browser tests and benchmarks share: the site served on 127.0.0.1 under the
// site's content security policy, the two browsers started through puppeteer-core, and a look
// at the program's windows as the page shows them.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '../../..');
const BUILD = process.env.FORMS_WEB_BUILD || path.join(ROOT, 'build/web');
const SITE = path.join(BUILD, 'site');
const SITE_TESTS = path.join(BUILD, 'site-tests');
const { CSP, TYPES } = require('../../../web/hosting.js');

// Serves the site, and the test programs' pages under /tests/, on 127.0.0.1 only. Every
// response carries the content security policy the site promises to work under.
// intercept(path, handler) answers that path with handler(req, res, next) instead, until the
// function it returns is called; next() serves it as usual, next(policy) with a second content
// security policy besides the site's. A test can hold a file back, drop the connection or answer
// 404.
function serve(extraRoots = {}) {
  const roots = { '/tests/': SITE_TESTS, ...extraRoots, '/': SITE };
  const intercepted = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const handler = intercepted.get(url.pathname);
    if (handler) handler(req, res, (policy) => send(req, res, url, policy));
    else send(req, res, url);
  });
  const send = (req, res, url, policy) => {
    const prefix = Object.keys(roots).find((p) => url.pathname.startsWith(p));
    const root = roots[prefix];
    const file = path.join(root, decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html');
    if (req.method !== 'GET' || !file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': policy ? [CSP, policy] : CSP,
      'Cache-Control': 'no-cache',
    });
    fs.createReadStream(file).pipe(res);
  };
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      const intercept = (pathname, handler) => {
        intercepted.set(pathname, handler);
        return () => intercepted.delete(pathname);
      };
      resolve({ origin, intercept, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

const BROWSERS = {
  chromium: {
    browser: 'chrome',
    executablePath: '/usr/lib/chromium/chromium',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-gpu', '--font-render-hinting=none'],
  },
  firefox: {
    browser: 'firefox',
    executablePath: '/usr/lib/firefox-esr/firefox-esr',
    args: [],
  },
};

// A fresh browser with a profile of its own, removed with it. minimumFontSize: the least size
// it draws text at, as its user may set it (in Firefox for Latin and Cyrillic text).
async function launch(name, { minimumFontSize } = {}) {
  const how = BROWSERS[name];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `forms-${name}-`));
  const extraPrefsFirefox = {};
  if (minimumFontSize && name === 'chromium') {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
                     JSON.stringify({ webkit: { webprefs: { minimum_font_size: minimumFontSize } } }));
  }
  if (minimumFontSize && name === 'firefox') {
    for (const group of ['x-western', 'x-cyrillic']) extraPrefsFirefox[`font.minimum-size.${group}`] = minimumFontSize;
  }
  const browser = await puppeteer.launch({
    browser: how.browser,
    executablePath: how.executablePath,
    args: how.args,
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 1024, height: 700 },
    extraPrefsFirefox,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The program's windows as the page shows them: frame, client area and buttons, in CSS pixels;
// a button's place in its window's client coordinates.
function lookAtWindows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#desktop > .window')].map((w) => {
    const frame = w.getBoundingClientRect();
    const client = w.querySelector('.client');
    const c = client.getBoundingClientRect();
    const desk = document.getElementById('desktop').getBoundingClientRect();
    const caption = w.querySelector('.title-text').getBoundingClientRect();
    return {
      caption: w.querySelector('.title-text').textContent,
      shown: !w.hidden,
      // Drawn before the program ran, and not yet the program's.
      busy: w.getAttribute('aria-busy') === 'true',
      active: !w.classList.contains('inactive'),
      left: frame.left - desk.left, top: frame.top - desk.top, width: frame.width, height: frame.height,
      client: { left: c.left - desk.left, top: c.top - desk.top, width: c.width, height: c.height },
      // The title bar's caption, across: the part that moves the window when taken.
      grip: { left: caption.left - desk.left, right: caption.right - desk.left },
      icons: [...w.querySelectorAll('.title-button')].map((b) => b.getAttribute('aria-label') + (b.disabled ? ' (disabled)' : '')),
      buttons: [...client.querySelectorAll('button.push')].map((b) => ({
        caption: b.textContent,
        // As the backend placed it (offsets read 0 while the window is minimised), or as the
        // page's stylesheet places it while the window drawn into the page waits for its program.
        ...Object.fromEntries(['left', 'top', 'width', 'height'].map((k) => [k, parseInt(b.style[k] || getComputedStyle(b)[k], 10)])),
        shown: !b.hidden, enabled: !b.disabled, focused: document.activeElement === b,
        captionFits: b.scrollWidth <= b.clientWidth,
      })),
    };
  }));
}

// The page's line on the program's state, and whether it offers a new start.
function taskbar(page) {
  return page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    restart: !document.getElementById('restart').hidden,
  }));
}

async function waitFor(check, timeoutMs = 5000, stepMs = 20) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) return value;
    await new Promise((r) => setTimeout(r, stepMs));
  }
}

module.exports = { ROOT, SITE, SITE_TESTS, CSP, serve, launch, lookAtWindows, taskbar, waitFor, BROWSERS };
