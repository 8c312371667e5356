"""The programs as native Wayland clients, as a screen reader sees them: with no X display, the
accessibility bus is found through the session bus; pyatspi finds their windows and buttons and
presses them, and the programs end as when the buttons are clicked.

Run inside a private headless sway and a session bus of its own:

    tests/support/wayland_session.sh -- dbus-run-session -- python3 accessibility_test.py TUMBRIK LORVANE_1
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import atspi_bus  # noqa: E402
from atspi_bus import by_name, children  # noqa: E402
from xdesktop import TestFailure, wait_for  # noqa: E402

TUMBRIK, LORVANE = sys.argv[1], sys.argv[2]
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def check(condition, what):
    if not condition:
        raise TestFailure(what)


def launcher_socket():
    folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "at-spi")
    return os.path.isdir(folder) and any(name.startswith("bus") for name in os.listdir(folder))


def wakeups(pid):
    """How often the process has been switched in: its voluntary and forced context switches."""
    with open("/proc/%d/status" % pid) as f:
        return sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return f.read()


class Screen:
    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()

    def wait_for(self, what, condition, timeout=30.0):
        def polled():
            while self.context.iteration(False):
                pass
            return condition()
        return wait_for(what, polled, timeout)

    def application(self, name):
        return atspi_bus.application(self.pyatspi, self.wait_for, name)

    def shown(self, node):
        return node.getState().contains(self.pyatspi.STATE_SHOWING)

    def pump_for(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.05)


def ended(p, name, timeout=10):
    try:
        return p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        raise TestFailure("%s did not end" % name)


def main():
    check("DISPLAY" not in os.environ, "no X display: the programs run as Wayland clients")
    env = dict(os.environ, NO_AT_BRIDGE="1")
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    procs = [launcher]
    try:
        wait_for("the accessibility bus's socket in the runtime folder", launcher_socket, timeout=30)
        screen = Screen()

        tumbrik = subprocess.Popen([TUMBRIK], env=env)
        procs.append(tumbrik)
        app = screen.application("Tumbrik")
        check("atspi.so" in mapped(tumbrik.pid) and "wayland.so" in mapped(tumbrik.pid),
              "Tumbrik on Wayland loaded the accessibility module")
        form1 = by_name(children(app), "Form1")
        screen.wait_for("Form1 showing", lambda: screen.shown(form1))
        check(app.childCount == 2, "both of Tumbrik's windows on the bus (the traffic light hidden)")
        buttons = children(form1)
        check(sorted(b.name for b in buttons) == ["Выход", "Нажми меня!"], "Form1's buttons: %r" %
              [b.name for b in buttons])
        catch = by_name(buttons, "Нажми меня!")
        # Hidden until the timer's first tick shows it on the grid.
        screen.wait_for("the jumping button showing", lambda: screen.shown(catch))
        check(catch.queryAction().doAction(0), "the jumping button pressed")
        screen.wait_for("the caught button renamed, greyed out",
                        lambda: catch.name == "Готово!" and
                        not catch.getState().contains(screen.pyatspi.STATE_ENABLED))

        # Caught, it sleeps, though the bus is there and the test still listens: once the catch
        # is announced and the test's own questions answered (a quiet second first).
        def quiet_second():
            before = wakeups(tumbrik.pid)
            screen.pump_for(1)
            return wakeups(tumbrik.pid) == before
        wait_for("Tumbrik quiet after the catch", quiet_second, timeout=60)
        before = wakeups(tumbrik.pid)
        screen.pump_for(5)
        check(wakeups(tumbrik.pid) == before, "a caught Tumbrik woke up %d times in 5 s" %
              (wakeups(tumbrik.pid) - before))
        leave = by_name(children(form1), "Выход")
        check(leave.queryAction().doAction(0), "Выход pressed")
        check(ended(tumbrik, "Tumbrik") == 0, "Tumbrik ends with 0 when Выход is pressed through the bus")

        lorvane = subprocess.Popen([LORVANE], env=env)
        procs.append(lorvane)
        app = screen.application("Lorvane_1")
        window = children(app)[0]
        screen.wait_for("Lorvane_1's window showing", lambda: screen.shown(window))
        check(window.childCount == 1, "one button in Lorvane_1's window")
        check(window.getChildAtIndex(0).queryAction().doAction(0), "the button pressed")
        check(ended(lorvane, "Lorvane_1") == 0, "Lorvane_1 ends with 0 when its button is pressed through the bus")
    finally:
        for p in procs:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()


if __name__ == "__main__":
    try:
        main()
    except TestFailure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("ok")
