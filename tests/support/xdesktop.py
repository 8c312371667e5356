"""A throw-away X desktop for the scripted tests: Xvfb on a display it picks itself, with openbox.

    with XDesktop(env) as desk:   # env gains DISPLAY; desk.procs may take more processes to stop
        ...

Everything waits for conditions by polling with generous limits, never for a fixed pause.
"""

import os
import subprocess
import time


class TestFailure(AssertionError):
    pass


def wait_for(what, condition, timeout=20.0, interval=0.05):
    """Polls condition until it returns something true; that value is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop(procs):
    """Ends the processes, the last started first."""
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class XDesktop:
    def __init__(self, env):
        self.env = env
        self.procs = []

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            stop(self.procs)
            raise
        return self

    def __exit__(self, *exc):
        stop(self.procs)

    def _start(self):
        # Xvfb picks a free display itself: other sessions may hold the usual numbers.
        read_fd, write_fd = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            raise TestFailure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        # The programs run on this X display even where the tests are run from a Wayland session.
        self.env["FORMS_BACKEND"] = "x11"
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        # Without a window manager no window gets the keyboard focus.
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
            text=True, timeout=60).stdout, timeout=30)
