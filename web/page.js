// Starts the page's program on the classic desktop, says when it has ended and offers to start
// it again. Each start is a fresh instance of the program, as a new process would be. What the
// program writes goes to the console; a program that ends with an error shows its last line
// in a message box.
'use strict';

(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  const desktop = new window.ClassicDesktop(document.getElementById('desktop'), document.getElementById('tasks'),
                                            script.dataset.icon || null);
  const status = document.getElementById('status');
  const restart = document.getElementById('restart');
  let running = false;

  function start() {
    running = true;
    restart.hidden = true;
    status.textContent = program + ' is running.';
    let lastLine = '';
    window.createProgram({
      thisProgram: program,
      desktop: desktop,
      print: (line) => console.log(line),
      printErr: (line) => {
        console.error(line);
        lastLine = line;
      },
      onProgramEnd: (code) => ended(code, lastLine),
      onAbort: (what) => ended(-1, program + ': the program stopped: ' + what),
    });
  }

  function ended(code, lastLine) {
    if (!running) return;
    running = false;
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

  restart.addEventListener('click', start);
  start();
})();
