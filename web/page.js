// Starts the page's program on the classic desktop, says while it loads, when it runs and when
// it has ended, and offers to start it again. Each start is a fresh instance of the program, as
// a new process would be. What the program writes goes to the console; a program that ends with
// an error shows its last line in a message box, and so does a part of the page that did not
// load.
'use strict';

(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  // The parts the program needs besides this script, as the page names them.
  const parts = {
    desktop: script.dataset.desktopScript,
    program: script.dataset.programScript,
    code: script.dataset.programCode,
  };
  const root = document.getElementById('desktop');
  const status = document.getElementById('status');
  const restart = document.getElementById('restart');
  let desktop = null;
  let missing = null;  // the script that did not load: [part, null]
  let running = false;
  let loading = false;
  let firstDownload = null;  // the program's code, asked for with the first paint
  let compiled = null;       // the program's code compiled, kept for every new start

  function start() {
    running = true;
    restart.hidden = true;
    setLoading(true);
    if (missing) return cannotLoad(...missing);
    desktop.onWindowShown = () => setLoading(false);
    let lastLine = '';
    window.createProgram({
      thisProgram: program,
      desktop: desktop,
      print: (line) => console.log(line),
      printErr: (line) => {
        console.error(line);
        lastLine = line;
      },
      instantiateWasm: (imports, receive) => {
        instantiate(imports).then((result) => receive(result.instance, result.module),
                                  (reason) => cannotLoad(parts.code, reason));
        return {};
      },
      onProgramEnd: (code) => ended(code, lastLine),
      onAbort: (what) => ended(-1, program + ': the program stopped: ' + what),
    }).then(() => {
      // main waits for input: its first windows are made.
      if (running) desktop.settle();
    }, () => {});  // an abort, reported above
  }

  // The desktop's and the program's scripts, asked for and run in this order once the page's
  // first frame is on the screen (the program's window is drawn into the page): neither their
  // download nor the program's compiling holds the frame up. (Preloaded with the page, they
  // did: the frame came later by a tenth.)
  function loadScripts() {
    const load = (src) => new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = scriptUrl(src);
      s.async = false;
      s.onload = resolve;
      s.onerror = () => reject(src);
      document.head.appendChild(s);
    });
    const loaded = Promise.allSettled([load(parts.desktop), load(parts.program)]).then(([d, p]) => {
      if (d.status === 'rejected' || !window.ClassicDesktop) throw parts.desktop;
      if (p.status === 'rejected' || typeof window.createProgram !== 'function') throw parts.program;
      desktop = new window.ClassicDesktop(root, document.getElementById('tasks'), script.dataset.icon || null);
    }).catch((part) => {
      missing = [part, blockedScripts ? 'a Trusted Types policy of the page blocks its scripts' : null];
    });
    return loaded;
  }
  // Where the page demands Trusted Types for script URLs, its own scripts (named by the page,
  // on its own origin) go through a policy of its own; one the page's policy forbids is named as
  // the cause.
  let scriptPolicy = null;
  let blockedScripts = false;
  function scriptUrl(src) {
    if (!window.trustedTypes) return src;
    try {
      scriptPolicy = scriptPolicy || trustedTypes.createPolicy('forms-page', {
        createScriptURL: (url) => {
          if (new URL(url, document.baseURI).origin !== location.origin) throw new TypeError(url + ' is not the page\'s own');
          return url;
        },
      });
      return scriptPolicy.createScriptURL(src);
    } catch (e) {
      blockedScripts = true;
      throw e;
    }
  }
  // The browser reports the first paint once it is on the screen. A hidden page paints nothing
  // and goes on at once; a browser that reports no paint, after a while.
  function afterFirstPaint(run) {
    let fallback = null;
    const go = () => {
      if (fallback === null) return;
      clearTimeout(fallback);
      fallback = null;
      run();
    };
    const reports = window.PerformanceObserver && (PerformanceObserver.supportedEntryTypes || []).includes('paint');
    const hidden = document.visibilityState === 'hidden';
    fallback = setTimeout(go, hidden ? 0 : reports ? 3000 : 1000);
    if (hidden || !reports) return;
    new PerformanceObserver((list, observer) => {
      if (!list.getEntriesByName('first-contentful-paint').length) return;
      observer.disconnect();
      go();
    }).observe({ type: 'paint', buffered: true });
  }

  // The program's code, compiled while it downloads. A host that sends it as another type than
  // application/wasm gets it compiled from the whole file. The first start's download begins
  // with the first paint (fetchCode): preloaded with the page, it held the first frame up.
  // Compiled once for the page's life: every new start makes a fresh instance of that module,
  // with no download (the connection may be gone by then).
  function fetchCode() {
    return watchProgress(parts.code);
  }
  function instantiate(imports) {
    if (compiled) return WebAssembly.instantiate(compiled, imports).then((instance) => ({ instance, module: compiled }));
    const download = firstDownload || fetchCode();
    firstDownload = null;
    return download.then((response) => {
      if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
      const type = response.headers.get('Content-Type') || '';
      if (WebAssembly.instantiateStreaming && /^application\/wasm\s*(;|$)/i.test(type)) {
        return WebAssembly.instantiateStreaming(response, imports);
      }
      return response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
    }).then((result) => {
      compiled = result.module;
      return result;
    }, (reason) => {
      // The compiler reports a stream it was reading as broken, whatever broke it.
      throw stall || reason;
    });
  }

  // A download that makes no progress for this long has failed, as one that broke off: a
  // connection that hangs would otherwise leave the page loading for ever.
  const STALLED_MS = 15000;
  let stall = null;  // why the last download was given up, or broke off
  function watchProgress(url) {
    const abort = new AbortController();
    let timer = 0;
    stall = null;
    const stalled = () => stall;
    const watch = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        stall = new Error(`the download made no progress for ${STALLED_MS / 1000} s`);
        abort.abort();
      }, STALLED_MS);
    };
    const done = () => clearTimeout(timer);
    watch();
    return fetch(url, { credentials: 'same-origin', signal: abort.signal }).then((response) => {
      if (!response.body || !window.ReadableStream) {
        done();
        return response;
      }
      const reader = response.body.getReader();
      const body = new ReadableStream({
        pull: (controller) => reader.read().then(({ done: end, value }) => {
          if (end) {
            done();
            controller.close();
          } else {
            watch();
            controller.enqueue(value);
          }
        }, (reason) => {
          done();
          // Given up or broken off: the code ends here, its compiling fails, and instantiate
          // names the cause (an errored stream would also be reported as an uncaught error by
          // Firefox).
          if (!abort.signal.aborted) stall = reason;
          controller.close();
        }),
        cancel: (reason) => {
          done();
          return reader.cancel(reason);
        },
      });
      return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
    }, (reason) => {
      done();
      throw abort.signal.aborted ? stalled() : reason;
    });
  }

  // Until the program shows its first window the page says it is loading, then that it runs.
  function setLoading(on) {
    if (loading === on) return;
    loading = on;
    if (desktop) desktop.setLoading(on);
    else if (!on) root.removeAttribute('aria-busy');
    if (on) status.textContent = program + ' is loading…';
    else if (running) status.textContent = program + ' is running.';
  }

  function ended(code, lastLine) {
    if (!running) return;
    running = false;
    setLoading(false);
    desktop.settle();
    status.textContent = code === 0 ? program + ' has ended.' : program + ' has ended with an error.';
    restart.hidden = false;
    keysHeldAtEnd = new Set(desktop.heldKeys());
    const focusRestart = () => { if (desktop.mayTakeFocus()) restart.focus(); };
    if (code !== 0 && lastLine && desktop.messageBox(program, lastLine, focusRestart)) return;
    focusRestart();
  }

  // A key held down when the program ends starts nothing: "Start again" takes a fresh press.
  // Until a key held then comes up, neither its repeats nor its release press the button.
  let keysHeldAtEnd = new Set();
  function ignoreKeysHeldAtEnd(event) {
    if (!keysHeldAtEnd.has(event.code)) return;
    if (event.target === restart) event.preventDefault();
    if (event.type === 'keyup') keysHeldAtEnd.delete(event.code);
  }
  window.addEventListener('keydown', ignoreKeysHeldAtEnd, true);
  window.addEventListener('keyup', ignoreKeysHeldAtEnd, true);
  window.addEventListener('blur', () => keysHeldAtEnd.clear());


  // A part of the page that did not load: the program cannot start.
  function cannotLoad(part, reason) {
    if (!running) return;
    running = false;
    setLoading(false);
    if (desktop) desktop.settle();
    else for (const w of root.querySelectorAll(':scope > .window')) w.remove();
    // A browser that fetches nothing from the disk needs the page from a web server.
    const fromDisk = location.protocol === 'file:'
      ? '. Opened from the disk, the page cannot load its parts: serve the site from a web server (scripts/run.sh --web)' : '';
    const line = `${program}: cannot start: ${part} did not load` + (reason ? ` (${reason})` : '') + fromDisk;
    console.error(line);
    status.textContent = program + ' could not be loaded.';
    restart.hidden = false;
    const shown = desktop ? desktop.messageBox(program, line, () => restart.focus()) : standInMessageBox(program, line);
    if (!shown) restart.focus();
  }

  // The desktop's message box, drawn here when the desktop's own script is what did not load.
  function standInMessageBox(title, text) {
    const make = (tag, className, parent) => {
      const e = document.createElement(tag);
      e.className = className;
      parent.appendChild(e);
      return e;
    };
    const shade = make('div', 'modal-shade', root);
    const box = make('div', 'window message-box', shade);
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    box.setAttribute('aria-label', title);
    make('span', 'title-text', make('div', 'title-bar', box)).textContent = title;
    const p = make('p', 'message-text', make('div', 'message-body', box));
    p.id = 'message-text';
    p.textContent = text;
    box.setAttribute('aria-describedby', p.id);
    const ok = make('button', 'default', make('div', 'message-buttons', box));
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.addEventListener('click', () => {
      shade.remove();
      restart.focus();
    });
    ok.focus({ preventScroll: true });
    return true;
  }

  // A script that did not load is fetched again with the whole page.
  restart.addEventListener('click', () => (missing ? location.reload() : start()));
  afterFirstPaint(() => {
    firstDownload = fetchCode();
    firstDownload.catch(() => {});  // reported when the program is instantiated
    loadScripts().then(start);
  });
})();
