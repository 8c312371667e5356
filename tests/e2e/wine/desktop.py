"""A throw-away desktop for the Windows programs: Xvfb, openbox and a fresh Wine prefix.

Everything here waits for conditions by polling with generous time limits; nothing relies on a
fixed pause to be in sync with the program.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xdesktop import TestFailure, XDesktop, stop, wait_for  # noqa: E402

WINE_CANDIDATES = ("wine64", "/usr/lib/wine/wine64", "wine")
WINESERVER_CANDIDATES = ("wineserver64", "/usr/lib/wine/wineserver64", "wineserver", "/usr/lib/wine/wineserver")


def find_tool(candidates):
    for c in candidates:
        path = shutil.which(c)
        if path:
            return path
    raise TestFailure("none of %s is installed" % ", ".join(candidates))


class Image:
    """An RGB picture from a PPM (P6) file."""

    def __init__(self, data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise TestFailure("unexpected screenshot format %r" % fields[:4])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + 3 * self.width * self.height]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def background(self):
        """The most common colour: the window's face."""
        counts = {}
        for i in range(0, len(self.pixels), 3 * 7):
            c = bytes(self.pixels[i:i + 3])
            counts[c] = counts.get(c, 0) + 1
        return tuple(max(counts, key=counts.get))

    def bounds(self, region=None, background=None, tolerance=10):
        """The box (left, top, right, bottom), exclusive, of pixels unlike the background."""
        bg = background or self.background()
        x0, y0, x1, y1 = region or (0, 0, self.width, self.height)
        x1, y1 = min(x1, self.width), min(y1, self.height)
        left = top = None
        right = bottom = -1
        for y in range(y0, y1):
            row = 3 * y * self.width
            for x in range(x0, x1):
                i = row + 3 * x
                p = self.pixels[i:i + 3]
                if abs(p[0] - bg[0]) > tolerance or abs(p[1] - bg[1]) > tolerance or abs(p[2] - bg[2]) > tolerance:
                    left = x if left is None else min(left, x)
                    top = y if top is None else top
                    right = max(right, x)
                    bottom = y
        if left is None:
            return None
        return (left, top, right + 1, bottom + 1)

    def count(self, region, predicate):
        x0, y0, x1, y1 = region
        n = 0
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                if predicate(self.at(x, y)):
                    n += 1
        return n


def luminance(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000


class Desktop:
    """Xvfb + openbox + one Wine prefix for the whole run."""

    def __init__(self, work_dir, programs_dir, wine32=None):
        """programs_dir: the test programs (tests/e2e/wine of a build); wine32: scripts/wine32.sh,
        to run the programs under 32-bit Wine, else the host's wine64."""
        self.work_dir = work_dir
        self.programs_dir = programs_dir
        if wine32:
            self.wine, self.wineserver, self.arch = [wine32, "wine"], [wine32, "wineserver"], "win32"
        else:
            self.wine, self.wineserver = [find_tool(WINE_CANDIDATES)], [find_tool(WINESERVER_CANDIDATES)]
            self.arch = "win64"
        self.procs = []
        self.env = dict(os.environ)

    def __enter__(self):
        os.makedirs(self.work_dir, exist_ok=True)
        self.x = XDesktop(self.env).__enter__()

        prefix = os.path.join(self.work_dir, "prefix")
        shutil.rmtree(prefix, ignore_errors=True)
        self.env.update({
            "WINEPREFIX": prefix,
            "WINEDEBUG": "-all",
            "WINEARCH": self.arch,
            # Wine reads the host's file names in the locale's encoding: UTF-8, whatever the
            # caller's locale, so that a folder named in Cyrillic is found.
            "LC_ALL": "C.UTF-8",
            # No offers to install the .NET and HTML engines into the new prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        started = time.monotonic()
        subprocess.run(self.wine + ["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=False)
        subprocess.run(self.wineserver + ["-w"], env=self.env, timeout=300, check=False)
        self.prefix_seconds = time.monotonic() - started
        # A server that stays up between programs keeps each start short.
        self.procs.append(subprocess.Popen(self.wineserver + ["-p", "-f"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return self

    def __exit__(self, *exc):
        subprocess.run(self.wineserver + ["-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        stop(self.procs)
        self.x.__exit__(*exc)

    def test_program(self, name):
        return os.path.join(self.programs_dir, name)

    def restart_wine(self):
        """Ends every program and Wine's own services, and starts the server again. A program run
        on a desktop of its own leaves that desktop's monitor as Wine's picture of the display for
        the programs after it, until Wine starts afresh."""
        subprocess.run(self.wineserver + ["-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        subprocess.run(self.wineserver + ["-w"], env=self.env, timeout=300, check=False)
        self.procs.append(subprocess.Popen(self.wineserver + ["-p", "-f"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def set_dpi(self, dpi):
        """The screen density that programs started from now on see."""
        r = subprocess.run(self.wine + ["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                            "REG_DWORD", "/d", str(dpi), "/f"], env=self.env, capture_output=True, timeout=120)
        if r.returncode != 0:
            raise TestFailure("cannot set the density to %d" % dpi)

    # --- X helpers ---

    def run_out(self, args, check=False):
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60)
        if check and r.returncode != 0:
            raise TestFailure("%s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def xdotool(self, *args):
        return self.run_out(["xdotool"] + [str(a) for a in args], check=True)

    def window_gone(self, window):
        return "IsViewable" not in self.run_out(["xwininfo", "-id", window])

    def geometry(self, window):
        """Absolute position and size of an X window."""
        out = self.run_out(["xwininfo", "-id", window], check=True)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def parent(self, window):
        out = self.run_out(["xwininfo", "-tree", "-id", window], check=True)
        for line in out.splitlines():
            if "Parent window id:" in line:
                return line.split(":")[1].split()[0]
        raise TestFailure("no parent window for " + window)

    def prop(self, window, name):
        return self.run_out(["xprop", "-id", window, name])

    def shot(self, window):
        data = subprocess.run(["import", "-silent", "-window", window, "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=60).stdout
        if not data:
            raise TestFailure("no screenshot of window " + window)
        return Image(data)

    def shot_root(self):
        return self.shot("root")

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move_pointer(self, x, y):
        # Not "mousemove --sync": it waits for a movement that never comes when the pointer is
        # there already.
        self.xdotool("mousemove", x, y)
        wait_for("the pointer at %d,%d" % (x, y), lambda: self.pointer() == (x, y))

    def click(self, x, y):
        self.move_pointer(x, y)
        self.xdotool("click", 1)

    def activate(self, window):
        self.xdotool("windowactivate", window)
        wait_for("window %s to be active" % window,
                 lambda: self.run_out(["xdotool", "getactivewindow"]).strip() == str(int(window, 0)))

    def key(self, window, *keys):
        self.activate(window)
        self.xdotool("key", "--clearmodifiers", *keys)


# A Windows desktop of its own for a program (Program's virtual_desktop), and the title of the
# window that holds it.
VIRTUAL_DESKTOP = "Small"
VIRTUAL_DESKTOP_TITLE = VIRTUAL_DESKTOP + " - Wine desktop"


class Program:
    """One run of a Windows program under Wine."""

    def __init__(self, desktop, exe, virtual_desktop=None, errors_apart=False, args=()):
        """virtual_desktop=(width, height) runs the program on a Windows desktop of that size, a
        window of the display titled VIRTUAL_DESKTOP_TITLE, which ends with the program's last
        window. errors_apart keeps standard error out of printed() (see errors()); args follow
        the program on its command line."""
        self.desktop = desktop
        # The pointer waits in a corner where no window opens: a window that appears under it
        # would see it arrive.
        desktop.move_pointer(1023, 767)
        self.log = tempfile.TemporaryFile()
        self.errors_log = tempfile.TemporaryFile() if errors_apart else self.log
        command = list(desktop.wine)
        if virtual_desktop:
            command += ["explorer", "/desktop=%s,%dx%d" % ((VIRTUAL_DESKTOP,) + tuple(virtual_desktop))]
        self.proc = subprocess.Popen(command + [exe] + list(args), env=desktop.env, stdout=self.log, stderr=self.errors_log)

    def window(self, name, timeout=30):
        """The program's window with this caption; fails at once if the program has ended."""
        def search():
            if self.proc.poll() is not None:
                raise TestFailure("the program ended with code %d before showing %r%s"
                                  % (self.proc.returncode, name, self.output()))
            out = self.desktop.run_out(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name])
            ids = out.split()
            return ids[0] if ids else None
        try:
            return wait_for("a window named %r" % name, search, timeout=timeout)
        except TestFailure as e:
            if self.proc.poll() is None:
                raise TestFailure(str(e) + self.output()) from None
            raise

    def printed(self):
        """What the program and Wine printed so far (stdout, and stderr unless kept apart)."""
        return self._read(self.log)

    def errors(self):
        """What was printed on standard error so far."""
        return self._read(self.errors_log)

    @staticmethod
    def _read(log):
        log.flush()
        log.seek(0)
        text = log.read().decode("utf-8", "replace")
        log.seek(0, os.SEEK_END)
        return text

    def output(self):
        """What the program and Wine printed so far, for a failure message."""
        text = self.printed().strip()
        return "; it printed: " + text[-2000:] if text else "; it printed nothing"

    def exit_code(self, timeout=30):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("the program is still running %.0f s later" % timeout)

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        self.errors_log.close()


def click_close_box(desk, window):
    """Clicks the rightmost button of the window manager's title bar: the close box."""
    fx, fy, fw, _ = desk.geometry(desk.parent(window))
    cy = desk.geometry(window)[1]
    img = desk.shot_root()
    found = None
    for y in range(fy + 2, cy - 2):
        # The title bar's colour on this row, left of its buttons and right of its text.
        face = img.at(fx + fw * 3 // 4, y)
        box = img.bounds((fx + fw - 18, y, fx + fw - 2, y + 1), background=face, tolerance=40)
        if box:
            found = box if not found else (min(found[0], box[0]), found[1], max(found[2], box[2]), box[3])
    if not found:
        raise TestFailure("no close box found in the title bar")
    desk.click((found[0] + found[2]) // 2, (found[1] + found[3]) // 2)


def message_box(desk, prog, title, besides=()):
    """The program's message box: a window of its own, titled with the program's title like the
    hidden application window, but unlike that one not zero-sized; not one of the windows
    besides (a form captioned like the program)."""
    def search():
        if not prog.running():
            raise TestFailure("the program ended with code %d%s" % (prog.proc.returncode, prog.output()))
        ids = desk.run_out(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]).split()
        return next((w for w in ids if w not in besides and desk.geometry(w)[2] > 1), None)
    return wait_for("a message box titled %r" % title, search, timeout=20)
