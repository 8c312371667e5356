"""The Linux programs as a screen reader sees them: their trees on the accessibility bus, read and
pressed with pyatspi, the changes they announce, and nothing of it loaded when no bus runs.

Run inside its own session bus (dbus-run-session); it starts a private X desktop and the
accessibility bus's launcher on it, as a desktop session does:

    dbus-run-session -- python3 accessibility_test.py TUMBRIK LORVANE_1
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import atspi_bus  # noqa: E402
from atspi_bus import by_name, children  # noqa: E402
from xdesktop import TestFailure, XDesktop, stop, wait_for  # noqa: E402

TUMBRIK, LORVANE = sys.argv[1], sys.argv[2]
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MODULE = "atspi.so"


def check(condition, what):
    if not condition:
        raise TestFailure(what)


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return f.read()


def wakeups(pid):
    """How often the process has been switched in: its voluntary and forced context switches."""
    with open("/proc/%d/status" % pid) as f:
        lines = [line for line in f if "ctxt_switches" in line]
    return sum(int(line.split()[1]) for line in lines)


class Screen:
    """What the test sees of the accessibility bus, through pyatspi."""

    def __init__(self):
        import pyatspi  # imported once DISPLAY names the desktop whose bus it reads
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        self.listening = ("object:state-changed", "object:bounds-changed", "object:property-change:accessible-name",
                          "window:create", "window:activate", "window:destroy", "focus:")
        pyatspi.Registry.registerEventListener(self._heard, *self.listening)

    def _heard(self, event):
        try:
            name = event.source.name
        except Exception:  # the source may be gone already
            name = None
        self.events.append((str(event.type), name, event.detail1, event.any_data))

    def pump(self):
        while self.context.iteration(False):
            pass

    def wait_for(self, what, condition, timeout=30.0):
        def polled():
            self.pump()
            return condition()
        return wait_for(what, polled, timeout=timeout)

    def application(self, name):
        return atspi_bus.application(self.pyatspi, self.wait_for, name)

    def heard(self, kind, name, detail1=None, since=0):
        return any(t.startswith(kind) and n == name and (detail1 is None or d == detail1)
                   for t, n, d, _ in self.events[since:])

    def states(self, node):
        states = node.getState()
        return {s for s in ("showing", "visible", "enabled", "sensitive", "focusable", "focused", "is_default",
                            "active")
                if states.contains(getattr(self.pyatspi, "STATE_" + s.upper()))}

    def extents(self, node):
        e = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)


def client_origin(env, title):
    """The window's client area on the screen, as the X server has it."""
    out = subprocess.run(["xwininfo", "-name", title], env=env, capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def key(env, name):
    subprocess.run(["xdotool", "key", name], env=env, check=True)


def start(program, env, procs):
    p = subprocess.Popen([program], env=env)
    procs.append(p)
    return p


def ended(p, what):
    try:
        code = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise TestFailure("%s did not end" % what)
    return code


def tumbrik(screen, env, procs):
    p = start(TUMBRIK, env, procs)
    app = screen.application("Tumbrik")
    check(app.getRole() == screen.pyatspi.ROLE_APPLICATION, "Tumbrik is an application")
    frames = children(app)
    check([f.name for f in frames] == ["Form1", "Светофор"], "Tumbrik's windows: %r" % [f.name for f in frames])
    form1, light = frames
    check(all(f.getRole() == screen.pyatspi.ROLE_FRAME for f in frames), "the windows are frames")
    # A reader listening before the program started hears the window come and the focus given,
    # with no key pressed: else it ignores the program until the user switches away and back.
    for kind, name in (("window:create", "Form1"), ("window:activate", "Form1"), ("focus:", "Выход")):
        screen.wait_for("%s for %s at start" % (kind, name), lambda: screen.heard(kind, name))
    check(not screen.heard("window:create", "Светофор"), "the traffic light is never announced shown")
    screen.wait_for("Form1 showing", lambda: "showing" in screen.states(form1))
    check("showing" not in screen.states(light), "the traffic light is not showing")

    buttons = children(form1)
    check(all(b.getRole() == screen.pyatspi.ROLE_PUSH_BUTTON for b in buttons), "push buttons")
    catch, leave = by_name(buttons, "Нажми меня!"), by_name(buttons, "Выход")
    left, top = client_origin(env, "Form1")
    check(screen.extents(leave) == (left + 110, top + 160, 80, 30), "Выход's extents: %r, the window's client area at %r"
          % (screen.extents(leave), (left, top)))
    leaving = screen.states(leave)
    check({"showing", "visible", "enabled", "sensitive", "focusable", "is_default"} <= leaving,
          "Выход's states: %r" % leaving)
    action = leave.queryAction()
    check(action.nActions == 1 and action.getName(0) == "click", "Выход's action is click")

    # The button pops up at a new cell every half second: shown once, then moved.
    screen.wait_for("the button shown", lambda: screen.heard("object:state-changed:showing", "Нажми меня!", 1))
    screen.wait_for("the button moved twice", lambda: sum(
        1 for t, n, _, _ in screen.events if t.startswith("object:bounds-changed") and n == "Нажми меня!") >= 2)
    check({"showing", "enabled"} <= screen.states(catch), "the jumping button shows")
    x, y, w, h = screen.extents(catch)
    cells = {(left + 10 + 100 * (c % 3), top + 10 + 50 * (c // 3)) for c in range(9)}
    check((x, y) in cells and (w, h) == (80, 30), "the jumping button stands in a cell: %r" % ((x, y, w, h),))

    # The focus: the bus gives it to the jumping button, Tab takes it back to the tab stop.
    screen.wait_for("Form1 active", lambda: "active" in screen.states(form1))
    check(catch.queryComponent().grabFocus(), "the jumping button takes the focus")
    screen.wait_for("the jumping button focused", lambda: screen.heard("object:state-changed:focused", "Нажми меня!", 1))
    check("focused" in screen.states(catch), "the jumping button is focused")
    before_tab = len(screen.events)
    key(env, "Tab")
    screen.wait_for("the focus back on Выход",
                    lambda: screen.heard("object:state-changed:focused", "Выход", 1, since=before_tab))
    check(screen.heard("object:state-changed:focused", "Нажми меня!", 0), "the jumping button lost the focus")
    check(screen.heard("focus:", "Выход", since=before_tab), "the focus event")
    check("focused" in screen.states(leave) and "focused" not in screen.states(catch), "Выход is focused")

    # Caught through the bus: renamed and greyed out.
    check(catch.queryAction().doAction(0), "the jumping button pressed")
    screen.wait_for("the button renamed", lambda: screen.heard("object:property-change:accessible-name", "Готово!"))
    screen.wait_for("the button disabled", lambda: screen.heard("object:state-changed:enabled", "Готово!", 0))
    check(catch.name == "Готово!" and "enabled" not in screen.states(catch), "the caught button")

    # Caught, the program sleeps, though the bus is there and the test still listens. Once the
    # catch has been painted and the test's own questions answered, that is: a quiet second first.
    def quiet_second():
        before = wakeups(p.pid)
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            screen.pump()
            time.sleep(0.05)
        return wakeups(p.pid) == before
    wait_for("Tumbrik quiet after the catch", quiet_second, timeout=60)
    before = wakeups(p.pid)
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        screen.pump()
        time.sleep(0.1)
    check(wakeups(p.pid) == before, "a caught Tumbrik woke up %d times in 5 s" % (wakeups(p.pid) - before))
    check(MODULE in mapped(p.pid), "the module is loaded with a bus")

    check(leave.queryAction().doAction(0), "Выход pressed")
    check(ended(p, "Tumbrik") == 0, "Tumbrik ends with 0 when Выход is pressed through the bus")
    screen.wait_for("Form1 announced closed", lambda: any(t.startswith("window:destroy") for t, _, _, _ in screen.events))


def lorvane(screen, env, procs):
    p = start(LORVANE, env, procs)
    app = screen.application("Lorvane_1")
    frames = children(app)
    check([f.name for f in frames] == ["MainForm"], "Lorvane_1's windows: %r" % [f.name for f in frames])
    for kind, name in (("window:create", "MainForm"), ("window:activate", "MainForm"), ("focus:", "Нажми меня")):
        screen.wait_for("%s for %s at start" % (kind, name), lambda: screen.heard(kind, name))
    screen.wait_for("MainForm showing", lambda: "showing" in screen.states(frames[0]))
    button = by_name(children(frames[0]), "Нажми меня")
    check({"showing", "enabled", "focusable"} <= screen.states(button), "the button's states")
    check(button.queryAction().doAction(0), "the button pressed")
    check(ended(p, "Lorvane_1") == 0, "Lorvane_1 ends with 0 when its button is pressed through the bus")


def node_paths(env, address):
    """The windows' and buttons' paths on the bus are small numbers, not addresses in the program."""
    desktop = bus_call(env, address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                       "org.a11y.atspi.Accessible.GetChildren").stdout
    names = re.findall(r'string "(:[0-9.]+)"', desktop)
    check(len(names) == 1, "one application on the desktop: %r" % desktop)
    paths = []
    pending = ["/org/a11y/atspi/accessible/root"]
    while pending:
        out = bus_call(env, address, names[0], pending.pop(), "org.a11y.atspi.Accessible.GetChildren").stdout
        found = re.findall(r'object path "([^"]+)"', out)
        paths += found
        pending += found
    check(len(paths) == 4, "Tumbrik's two windows and Form1's two buttons: %r" % paths)
    for path in paths:
        number = path.rpartition("/")[2]
        check(path.startswith("/org/a11y/atspi/accessible/") and int(number, 16) < 0x100,
              "a node's path is a small number: %s" % path)


def unheard(env, address):
    """With a bus but no reader listening, a jumping Tumbrik sends no event: watched on the bus."""
    monitor = subprocess.Popen(["dbus-monitor", "--address", address, "type='signal',path_namespace="
                                "'/org/a11y/atspi/accessible'"], env=env, stdout=subprocess.PIPE, text=True)
    procs = [monitor]
    try:
        p = start(TUMBRIK, env, procs)
        # The button has popped up and jumped a few times (it moves every half second) once it
        # has been running two seconds after its window showed.
        wait_for("the window of Tumbrik", lambda: subprocess.run(
            ["xwininfo", "-name", "Form1"], env=env, capture_output=True).returncode == 0)
        time.sleep(2)
        check(MODULE in mapped(p.pid), "the module is loaded with a bus")
        node_paths(env, address)
        stop(procs)
        # The registry's own events (the desktop's children) do not count.
        registry = subprocess.run(
            ["dbus-send", "--bus=" + address, "--print-reply=literal", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.GetNameOwner", "string:org.a11y.atspi.Registry"],
            env=env, capture_output=True, text=True)
        check(registry.stdout.strip().startswith(":"), "the registry's name on the bus: %r" % (registry,))
        registry = registry.stdout.strip()
        heard = [line for line in monitor.stdout.read().splitlines()
                 if "org.a11y.atspi.Event" in line and "sender=%s " % registry not in line]
        check(not heard, "events sent with no reader listening: %r" % heard[:5])
    finally:
        stop(procs)


def launch_bus(desk, env):
    """The accessibility bus's launcher on the desktop, as a session starts it; its address."""
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    desk.procs.append(launcher)
    wait_for("the accessibility bus on the root window", lambda: "AT_SPI_BUS(STRING)" in subprocess.run(
        ["xprop", "-root", "AT_SPI_BUS"], env=env, capture_output=True, text=True).stdout)
    address = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], env=env, capture_output=True,
                             text=True).stdout.split("=", 1)[1].strip().strip('"')
    return launcher, address


def bus_call(env, address, destination, path, method, *args):
    return subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=" + destination, path, method]
                          + list(args), env=env, capture_output=True, text=True, timeout=30)


def registry_pid(env, address):
    """The registry's process, started first if it is not yet running."""
    bus_call(env, address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
             "org.a11y.atspi.Accessible.GetChildren")
    out = bus_call(env, address, "org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                   "string:org.a11y.atspi.Registry").stdout
    return int(out.split()[-1])


def children_of(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return [int(c) for c in f.read().split()]


def bus_gone():
    """The accessibility bus goes away under a running program (at logout, or its daemon killed): it
    goes on without it, and still answers the keyboard."""
    for program, title in ((TUMBRIK, "Form1"), (LORVANE, "MainForm")):
        env = dict(os.environ)
        with XDesktop(env) as desk:
            launcher, address = launch_bus(desk, env)
            p = start(program, env, desk.procs)
            wait_for("%s on the desktop" % title, lambda: "/org/a11y/atspi/accessible/root" in bus_call(
                env, address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                "org.a11y.atspi.Accessible.GetChildren").stdout and MODULE in mapped(p.pid))
            daemons = children_of(launcher.pid)
            check(daemons, "the launcher's bus daemon")
            for pid in daemons:
                os.kill(pid, 15)
            time.sleep(1.5)
            check(p.poll() is None, "%s ended with %r when the bus went away" % (title, p.poll()))
            subprocess.run(["xdotool", "search", "--name", "^%s$" % title, "windowactivate", "--sync"], env=env,
                           timeout=30)
            key(env, "Return")
            check(ended(p, title) == 0, "%s ends with 0 from the keyboard after the bus went away" % title)


def unanswering_bus():
    """A bus that does not answer holds nothing up: a socket that accepts and says nothing, named on
    the root window, and the registry stopped on a running bus. The window shows, the keyboard and
    SIGTERM act at once, and the program goes on without a reader."""
    env = dict(os.environ)
    folder = tempfile.mkdtemp(prefix="accessibility_test.")
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    accepted = []
    try:
        silent.bind(os.path.join(folder, "bus"))
        silent.listen(16)
        silent.setblocking(False)

        def accept():
            try:
                while True:
                    accepted.append(silent.accept()[0])
            except BlockingIOError:
                pass

        def responsive(how):
            procs = []
            try:
                p = start(TUMBRIK, env, procs)
                wait_for("the window of Tumbrik", lambda: subprocess.run(
                    ["xwininfo", "-name", "Form1"], env=env, capture_output=True).returncode == 0)
                accept()
                check(MODULE in mapped(p.pid), "the module is loaded (%s)" % how)
                subprocess.run(["xdotool", "search", "--name", "^Form1$", "windowactivate", "--sync"], env=env,
                               timeout=30)
                pressed = time.monotonic()
                key(env, "Return")
                code = ended(p, "Tumbrik after Enter (%s)" % how)
                check(code == 0 and time.monotonic() - pressed < 5, "Enter on Выход ended Tumbrik with %r after "
                      "%.1f s (%s)" % (code, time.monotonic() - pressed, how))
                p = start(TUMBRIK, env, procs)
                wait_for("the window of Tumbrik", lambda: subprocess.run(
                    ["xwininfo", "-name", "Form1"], env=env, capture_output=True).returncode == 0)
                accept()
                time.sleep(0.5)
                sent = time.monotonic()
                p.terminate()
                code = ended(p, "Tumbrik after SIGTERM (%s)" % how)
                check(code == 128 + 15 and time.monotonic() - sent < 3, "SIGTERM ended Tumbrik with %r after %.1f s "
                      "(%s)" % (code, time.monotonic() - sent, how))
            finally:
                stop(procs)

        with XDesktop(env):
            subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                            "unix:path=" + os.path.join(folder, "bus")], env=env, check=True)
            responsive("a socket that never answers")
            check(accepted, "Tumbrik connected to the socket named on the root window")
        with XDesktop(env) as desk:
            _, address = launch_bus(desk, env)
            registry = registry_pid(env, address)
            os.kill(registry, 19)  # SIGSTOP
            try:
                responsive("the registry stopped")
            finally:
                os.kill(registry, 18)  # SIGCONT
    finally:
        for c in accepted:
            c.close()
        silent.close()
        shutil.rmtree(folder)


def without_bus(env, program, title, session_bus):
    """No accessibility bus, with the test's session bus or none: the module is not even loaded."""
    drop = ("AT_SPI_BUS", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME") + (() if session_bus else ("DBUS_SESSION_BUS_ADDRESS",))
    env = {k: v for k, v in env.items() if k not in drop}
    # A home of its own: the launcher's socket folder of the run with a bus is not in it.
    home = tempfile.mkdtemp(prefix="accessibility_test.")
    env["HOME"] = home
    procs = []
    try:
        p = start(program, env, procs)
        wait_for("the window of %s" % title, lambda: subprocess.run(
            ["xwininfo", "-name", title], env=env, capture_output=True).returncode == 0)
        maps = mapped(p.pid)
        check(MODULE not in maps and "libsystemd" not in maps,
              "nothing of accessibility loaded without a bus (%s, session bus: %s)" % (title, session_bus))
    finally:
        stop(procs)
        shutil.rmtree(home)


def main():
    env = dict(os.environ)
    check(env.get("DBUS_SESSION_BUS_ADDRESS"), "run inside dbus-run-session")
    with XDesktop(env) as desk:
        os.environ["DISPLAY"] = env["DISPLAY"]
        _, address = launch_bus(desk, env)
        unheard(env, address)
        screen = Screen()
        tumbrik(screen, env, desk.procs)
        lorvane(screen, env, desk.procs)
    # A desktop of its own, with no launcher's address on its root window.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    with XDesktop(env):
        for session_bus in (False, True):
            without_bus(env, TUMBRIK, "Form1", session_bus)
            without_bus(env, LORVANE, "MainForm", session_bus)
    unanswering_bus()
    bus_gone()
    print("ok")


if __name__ == "__main__":
    main()
