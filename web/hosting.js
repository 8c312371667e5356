// What a host sends with the site: the content security policy it works under (the README's
// hosting note) and each file's type. Read by the build, which draws the pages' first frames on
// a server of its own, and by the browser tests' server.
'use strict';

const CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

module.exports = { CSP, TYPES };
