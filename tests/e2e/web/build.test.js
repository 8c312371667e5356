// The browser build's link check: a link whose Asyncify list names a function the program does
// not have fails, and leaves no output behind; a correct list links. Each case links a small
// program with em++ through the same check the build's links go through.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { ROOT } = require('./harness.js');

const CHECK = path.join(ROOT, 'cmake/WebLinkCheck.sh');
const BUILD = process.env.FORMS_WEB_BUILD || path.join(ROOT, 'build/web');

const CASES = [
  ['a list of functions the program has', ['main', 'sleepy()'], true],
  ['a name the program does not have', ['main', 'sleepy()', 'gone()'], false],
  ['a pattern that matches nothing', ['main', 'sleepy()', 'nowhere::*'], false],
];

for (const [what, list, links] of CASES) {
  test(`the link check: ${what} ${links ? 'links' : 'fails the link'}`, { timeout: 120000 }, () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'forms-link-'));
    try {
      fs.writeFileSync(path.join(dir, 'p.cpp'), [
        '#include <emscripten/emscripten.h>',
        '__attribute__((noinline)) void sleepy() { emscripten_sleep(1); }',
        'int main() { sleepy(); return 0; }',
      ].join('\n'));
      const out = path.join(dir, 'p.js');
      const r = spawnSync('sh', [CHECK, 'em++', '-O1', 'p.cpp', '-sASYNCIFY', `-sASYNCIFY_ONLY=${JSON.stringify(list)}`,
                                 '-o', out], { cwd: dir, encoding: 'utf8', env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
      if (links) {
        assert.equal(r.status, 0, r.stderr);
        assert.ok(fs.existsSync(out));
      } else {
        assert.notEqual(r.status, 0, 'the link went through');
        assert.match(r.stderr, /warning: Asyncify onlylist contained/);
        assert.match(r.stderr, /asyncify_only\.json/, 'the error names the list to correct');
        assert.ok(!fs.existsSync(out) && !fs.existsSync(path.join(dir, 'p.wasm')), 'the failed link left its output');
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}

test('every program of the browser build links through the check', { skip: !fs.existsSync(path.join(BUILD, 'build.ninja')) && 'no build' }, () => {
  const rules = execFileSync('ninja', ['-C', BUILD, '-t', 'commands', 'site', 'site_tests'], { encoding: 'utf8' });
  const links = rules.split('\n').filter((l) => /em\+\+.* -o bin\/\S+\.js/.test(l));
  assert.ok(links.length >= 5, `${links.length} links found`);
  for (const l of links) assert.match(l, /WebLinkCheck\.sh/);
});

// The Asyncify list is pinned to the Emscripten it was written against: another one stops the
// configuration with a message that says what to do, unless the list is turned off.
test('the build stops on another Emscripten than the Asyncify list was written for, unless the list is off', { timeout: 240000 }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'forms-pin-'));
  const configure = (...extra) => spawnSync('cmake', ['--preset', 'web', '-B', dir, '-DEMSCRIPTEN_VERSION=9.9.9', ...extra],
                                            { cwd: ROOT, encoding: 'utf8' });
  try {
    const pinned = configure();
    assert.notEqual(pinned.status, 0, 'the configuration went through');
    assert.match(pinned.stderr, /asyncify_only\.json names the functions Emscripten 3\.1\.6 compiles/);
    assert.match(pinned.stderr, /this is Emscripten '9\.9\.9'/);
    const off = configure('-DFORMS_WEB_ASYNCIFY_LIST=OFF');
    assert.equal(off.status, 0, off.stderr);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
