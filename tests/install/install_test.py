#!/usr/bin/env python3
"""Installs a desktop build into a scratch DESTDIR and checks what a Linux desktop will read:
the programs in bin, the accessibility module they load, their desktop entries, AppStream
metainfo, manual pages and hicolor icons.

    install_test.py CMAKE BUILD_DIR PREFIX VERSION
"""

import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

PROGRAMS = {"Tumbrik": "io.github.presstoys.tumbrik", "Lorvane_1": "io.github.presstoys.lorvane_1"}
ICON_SIZES = (32, 48, 64, 128, 256)
CMAKE = BUILD_DIR = PREFIX = VERSION = None


def png_size(path):
    """(width, height) of an 8-bit RGBA PNG, after checking its chunks and image data are whole."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path}: not a PNG")
    pos, chunks = 8, {}
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        if struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])[0] != zlib.crc32(kind + body):
            raise AssertionError(f"{path}: bad CRC in {kind!r}")
        chunks[kind] = chunks.get(kind, b"") + body
        pos += 12 + length
    w, h, depth, ctype = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if (depth, ctype) != (8, 6):
        raise AssertionError(f"{path}: not 8-bit RGBA")
    if len(zlib.decompress(chunks[b"IDAT"])) != h * (1 + 4 * w) or b"IEND" not in chunks:
        raise AssertionError(f"{path}: image data incomplete")
    return w, h


def unescape_string(value):
    """A desktop entry's string value as it means: \\s, \\n, \\t, \\r and \\\\ undone."""
    out, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1])
            i += 2
        else:
            out += value[i]
            i += 1
    return out


def exec_argv(value):
    """The arguments of an Exec key, read as desktop entries spell them: the string
    unescaped, then split at spaces outside double quotes, in which a backslash takes the '"',
    '`', '$' or '\\' after it; '%%' is a literal '%'."""
    line, argv, arg, quoted, started, i = unescape_string(value), [], "", False, False, 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\" and i + 1 < len(line) and line[i + 1] in '"`$\\':
            arg, i = arg + line[i + 1], i + 2
            continue
        if c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                argv.append(arg)
            arg, started = "", False
        elif c == "%" and line[i + 1 : i + 2] == "%":
            arg, started, i = arg + "%", True, i + 1
        else:
            arg, started = arg + c, True
        i += 1
    if started:
        argv.append(arg)
    return argv


def page_text(path):
    """A manual page's text as one line, with no word hyphenated."""
    result = run("man", "--nh", "--nj", "-E", "UTF-8", "-l", path, env=dict(os.environ, MANWIDTH="80", PAGER="cat"))
    return " ".join(result.stdout.split())


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="forms_install.")
        env = dict(os.environ, DESTDIR=cls.destdir)
        cls.install = run(CMAKE, "--install", BUILD_DIR, env=env)
        cls.root = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir)

    def setUp(self):
        self.assertEqual(self.install.returncode, 0, self.install.stdout + self.install.stderr)

    def under(self, *parts):
        return os.path.join(self.root, *parts)

    def test_programs_are_installed_to_bin(self):
        for program in PROGRAMS:
            with self.subTest(program):
                path = self.under("bin", program)
                self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), path)

    def test_programs_find_their_modules(self):
        # Each program looks for a module by a path relative to its own folder: the accessibility
        # module, and the Wayland backend, whose calls into the layer the program itself answers.
        for program in PROGRAMS:
            for name, entry in (("atspi", "forms_atspi_connect"), ("wayland", "forms_wayland_main")):
                with self.subTest(program=program, module=name):
                    with open(self.under("bin", program), "rb") as f:
                        found = re.search(rb"(\.\./[\x21-\x7e]*/" + name.encode() + rb"\.so)\x00", f.read())
                    self.assertIsNotNone(found, "the module's path in the program")
                    module = os.path.normpath(os.path.join(self.under("bin"), found.group(1).decode()))
                    self.assertTrue(os.path.isfile(module), module)
                    symbols = run("nm", "-D", "--defined-only", module).stdout.split()
                    self.assertIn(entry, symbols)
                    if name == "wayland":
                        wanted = {s for s in run("nm", "-D", "--undefined-only", module).stdout.split()
                                  if s.startswith(("_ZN5forms", "_ZNK5forms"))}
                        exported = set(run("nm", "-D", "--defined-only", self.under("bin", program)).stdout.split())
                        self.assertTrue(wanted and wanted <= exported, wanted - exported)

    def test_programs_and_modules_carry_only_what_they_need(self):
        # A module exports its entry alone; neither a program nor a module carries the C++
        # demangler, which libstdc++'s own terminate handler would bring (one of the demangler's
        # strings tells).
        files = [self.under("bin", program) for program in PROGRAMS]
        for name, entry in (("atspi", "forms_atspi_connect"), ("wayland", "forms_wayland_main")):
            module = glob.glob(self.under("lib", "**", name + ".so"), recursive=True)
            self.assertEqual(len(module), 1, name)
            files.append(module[0])
            with self.subTest(module=name):
                exported = run("nm", "-D", "--defined-only", "--format=just-symbols", module[0]).stdout.split()
                self.assertEqual(exported, [entry])
        for path in files:
            with self.subTest(path=os.path.basename(path)):
                with open(path, "rb") as f:
                    self.assertNotIn(b"{default arg#", f.read())

    def test_desktop_entries(self):
        for program, app_id in PROGRAMS.items():
            with self.subTest(program):
                path = self.under("share", "applications", app_id + ".desktop")
                result = run("desktop-file-validate", path)
                # It exits 0 on warnings and hints too; a clean file prints nothing.
                self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

                parser = configparser.ConfigParser(interpolation=None, strict=True)
                parser.optionxform = str  # keys are case-sensitive
                parser.read(path, encoding="utf-8")
                entry = parser["Desktop Entry"]
                self.assertEqual(entry["Name"], program)
                self.assertEqual(entry["Icon"], app_id)
                self.assertEqual(entry["Categories"], "Game;ArcadeGame;")
                # The class the program gives its windows (WM_CLASS: its own name, e2e tests),
                # by which docks match a window to its entry.
                self.assertEqual(entry["StartupWMClass"], program)
                self.assertTrue(entry.get("Comment"))
                self.assertRegex(entry.get("Comment[ru]", ""), "[а-яА-Я]")
                # TryExec and Exec name the installed program by its path: a launcher whose PATH
                # lacks the folder still starts it.
                installed = os.path.join(PREFIX, "bin", program)
                self.assertEqual(entry["TryExec"], installed)
                self.assertEqual(exec_argv(entry["Exec"]), [installed])

    def test_desktop_entries_name_the_program_in_any_prefix(self):
        # `cmake --install --prefix` may name another prefix than the build was configured with.
        for prefix in ("/opt/press-toys", "/opt/press toys", "/home/a%b/c\"d$e"):
            with self.subTest(prefix=prefix):
                destdir = tempfile.mkdtemp(prefix="forms_install.")
                try:
                    env = dict(os.environ, DESTDIR=destdir)
                    result = run(CMAKE, "--install", BUILD_DIR, "--prefix", prefix, env=env)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    for program, app_id in PROGRAMS.items():
                        path = destdir + prefix + f"/share/applications/{app_id}.desktop"
                        result = run("desktop-file-validate", path)
                        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
                        parser = configparser.ConfigParser(interpolation=None, strict=True)
                        parser.optionxform = str
                        parser.read(path, encoding="utf-8")
                        entry = parser["Desktop Entry"]
                        installed = f"{prefix}/bin/{program}"
                        self.assertEqual(unescape_string(entry["TryExec"]), installed)
                        self.assertEqual(exec_argv(entry["Exec"]), [installed])
                        self.assertTrue(os.access(destdir + installed, os.X_OK))
                finally:
                    shutil.rmtree(destdir)

    def test_metainfo(self):
        for program, app_id in PROGRAMS.items():
            with self.subTest(program):
                path = self.under("share", "metainfo", app_id + ".metainfo.xml")
                result = run("appstreamcli", "validate", "--no-net", "--strict", "--pedantic", path)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("Validation was successful", result.stdout)
                self.assertNotIn("pedantic:", result.stdout, "not even a pedantic note")

                root = ET.parse(path).getroot()
                self.assertEqual(root.get("type"), "desktop-application")
                self.assertEqual(root.findtext("id"), app_id)
                self.assertEqual(root.findtext("metadata_license"), "CC0-1.0")
                self.assertEqual(root.findtext("project_license"), "MIT")
                launchable = root.find("launchable")
                self.assertEqual(launchable.get("type"), "desktop-id")
                self.assertEqual(launchable.text, app_id + ".desktop")
                self.assertEqual(root.findtext("provides/binary"), program)
                self.assertEqual(root.find("content_rating").get("type"), "oars-1.1")
                self.assertEqual([r.get("version") for r in root.iter("release")][:1], [VERSION])

    def test_installed_tree_is_consistent(self):
        # Cross-checks metainfo, desktop entries and icons as software centres see them.
        result = run("appstreamcli", "validate-tree", "--no-net", "--strict", self.root)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_manual_pages(self):
        for program in PROGRAMS:
            with self.subTest(program):
                path = self.under("share", "man", "man6", program + ".6")
                result = run("man", "--warnings", "-E", "UTF-8", "-l", path,
                             env=dict(os.environ, MANWIDTH="80", PAGER="cat"))
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                lines = result.stdout.splitlines()
                self.assertRegex(lines[0], rf"^{program.upper()}\(6\)")
                self.assertIn(VERSION, lines[-1], "the footer names the version")
                # Each cause of exit status 1 the programs have: no display or compositor, a
                # refused connection, no fonts, a lost server, a FORMS_BACKEND that names neither.
                text = page_text(path)
                status = text[text.index("EXIT STATUS") : text.index("SEE ALSO")]
                for cause in ("could not be opened", "refused the connection", "no fonts", "went away", "ulimit -n",
                              "Wayland compositor", "FORMS_BACKEND"):
                    self.assertIn(cause, status)
                # The files fontconfig may write for the program are named, not denied.
                self.assertIn("writes no files of its own", text)
                self.assertIn("~/.cache/fontconfig", text)

    def test_tumbrik_page_tells_what_enter_does_after_a_press_on_the_jumping_button(self):
        # A press gives the jumping button the focus even when it catches nothing; Enter then
        # presses that button, so the page must not say Enter always closes the game.
        text = page_text(self.under("share", "man", "man6", "Tumbrik.6"))
        self.assertIn("gives it the keyboard focus", text)
        self.assertIn("Space or Enter then presses the jumping button", text)
        self.assertIn("Only the left (primary) mouse button presses a button", text)
        # The cell is drawn at random each tick: the same one may come again.
        self.assertIn("pops up in a cell drawn at random", text)
        self.assertNotIn("another cell", text)

    def test_hicolor_icons(self):
        for program, app_id in PROGRAMS.items():
            for size in ICON_SIZES:
                with self.subTest(program, size=size):
                    path = self.under("share", "icons", "hicolor", f"{size}x{size}", "apps", app_id + ".png")
                    self.assertEqual(png_size(path), (size, size))


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    CMAKE, BUILD_DIR, PREFIX, VERSION = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
