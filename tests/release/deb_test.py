#!/usr/bin/env python3
"""Checks the Debian package that scripts/package.sh leaves in dist/.

    deb_test.py DIST_DIR RELEASE_ENV [--no-install]

First what is inside it: the control data, the files and where they go, the copyright file, the
time stamps and owners, and lintian's verdict (no error; each warning explained in
docs/releases.md). Then, unless --no-install is given, it installs the package on this machine
with apt-get (so that its dependencies resolve; root or sudo), starts the installed programs the
way their desktop entries say on a private X server with a window manager, closes each from the
keyboard, validates the installed desktop entries, metainfo and manual pages, removes the package
and checks that the machine is as it was. Installing needs the package not to be installed yet.
"""

import configparser
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

import release

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import XDesktop, wait_for  # noqa: E402

DIST = RELEASE = None
PROGRAMS = {"Tumbrik": "io.github.presstoys.tumbrik", "Lorvane_1": "io.github.presstoys.lorvane_1"}
ICON_SIZES = (32, 48, 64, 128, 256)
# The PATH Debian gives a user's session (/etc/login.defs): games are found in /usr/games.
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
# The PATH Debian gives root: no /usr/games in it.
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def run(*args, timeout=600, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


def deb_path():
    arch = run("dpkg", "--print-architecture").stdout.strip()
    return os.path.join(DIST, f"{RELEASE['name']}_{RELEASE['version']}_{arch}.deb")


def expected_files():
    """Every file the package installs, as paths below /."""
    files = set()
    for program, app_id in PROGRAMS.items():
        files |= {f"usr/games/{program}", f"usr/share/applications/{app_id}.desktop",
                  f"usr/share/metainfo/{app_id}.metainfo.xml", f"usr/share/man/man6/{program}.6.gz"}
        files |= {f"usr/share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in ICON_SIZES}
    doc = f"usr/share/doc/{RELEASE['name']}"
    multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
    modules = {f"usr/lib/{multiarch}/{RELEASE['name']}/{m}.so" for m in ("atspi", "wayland")}
    return files | modules | {f"{doc}/copyright", f"{doc}/changelog.gz"}


def explained_warnings():
    """The lintian tags that docs/releases.md explains, one `tag` per line of its list."""
    with open(os.path.join(release.ROOT, "docs", "releases.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## What lintian says", 1)[1].split("\n## ", 1)[0]
    return set(re.findall(r"^- `([a-z0-9-]+)`", section, re.M))


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


class DebContentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = deb_path()
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", cls.deb], capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as tar:
            cls.members = tar.getmembers()
            cls.contents = {m.name.removeprefix("./"): tar.extractfile(m).read() for m in cls.members if m.isfile()}

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).stdout.strip()

    def test_control_data(self):
        arch = run("dpkg", "--print-architecture").stdout.strip()
        for name, value in (("Package", RELEASE["name"]), ("Version", RELEASE["version"]),
                            ("Architecture", arch), ("Section", "games"), ("Priority", "optional")):
            with self.subTest(name):
                self.assertEqual(self.field(name), value)
        # Worked out from the binaries: the C library with the least version the programs need,
        # the X libraries they link; not the C++ library, which is linked in.
        depends = [d.strip() for d in self.field("Depends").split(",")]
        libc = next((d for d in depends if d.startswith("libc6 ")), "")
        self.assertRegex(libc, r"^libc6 \(>= [0-9.]+\)$")
        # That version has every symbol version the programs and modules ask of it, and the
        # packed relocations they carry (GLIBC_ABI_DT_RELR, which glibc has from 2.36 on and
        # dpkg-shlibdeps does not know of).
        self.assertGreaterEqual(version_tuple(libc.split(">= ")[1].rstrip(")")), self.glibc_needed())
        # The Wayland module's libraries too: on a Wayland desktop the programs run through it.
        for lib in ("libx11-6", "libxft2", "libfontconfig1", "libwayland-client0", "libwayland-cursor0",
                    "libxkbcommon0", "libcairo2"):
            self.assertTrue(any(d.split()[0] == lib for d in depends), f"{lib} in {depends}")
        self.assertFalse(any(d.startswith(("libstdc++", "libfltk")) for d in depends), depends)
        # The accessibility module's library is only recommended: the programs run without it.
        recommends = [d.strip().split()[0] for d in self.field("Recommends").split(",")]
        self.assertIn("libsystemd0", recommends)
        self.assertNotIn("libsystemd0", [d.split()[0] for d in depends])
        self.assertNotIn("libwayland-client0", recommends)  # required already
        # The C library once, in Depends, at the least version the programs and the module need.
        self.assertNotIn("libc6", recommends)
        self.assertGreater(int(self.field("Installed-Size")), 0)

    def glibc_needed(self):
        needed = (0,)
        with tempfile.TemporaryDirectory() as folder:
            for name, data in self.contents.items():
                if not data.startswith(b"\x7fELF"):
                    continue
                path = os.path.join(folder, "elf")
                with open(path, "wb") as f:
                    f.write(data)
                versions = run("readelf", "-V", path).stdout
                for version in re.findall(r"Name: (GLIBC_[0-9.]+|GLIBC_ABI_DT_RELR)", versions):
                    relr = version == "GLIBC_ABI_DT_RELR"
                    needed = max(needed, (2, 36) if relr else version_tuple(version.removeprefix("GLIBC_")))
        return needed

    def test_files_are_where_debian_puts_them(self):
        self.assertEqual(set(self.contents), expected_files())

    def test_members_are_roots_and_carry_the_commit_time(self):
        stamp = release.source_date_epoch()
        wrong = []
        for m in self.members:
            executable = m.isdir() or m.name.startswith("./usr/games/")
            if (m.uid, m.gid, m.uname, m.gname, m.mtime, m.mode) != (0, 0, "root", "root", stamp,
                                                                     0o755 if executable else 0o644):
                wrong.append(f"{m.name} {m.uname}:{m.gname} ({m.uid}:{m.gid}) {oct(m.mode)} {m.mtime}")
        self.assertEqual(wrong, [], f"each owned by root:root (0:0), 0755 or 0644, time {stamp}")

    def test_programs_carry_no_build_folder(self):
        for program in PROGRAMS:
            with self.subTest(program):
                data = self.contents[f"usr/games/{program}"]
                self.assertNotIn(release.ROOT.encode(), data)
                self.assertNotIn(b"/build/package/", data)

    def test_copyright_carries_the_licence_in_debians_format(self):
        text = self.contents[f"usr/share/doc/{RELEASE['name']}/copyright"].decode()
        paragraphs = [p for p in text.split("\n\n") if p.strip()]
        self.assertTrue(paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("FLTK", paragraphs[0], "the programs identify their use of FLTK")
        self.assertIn("Files: *\n", paragraphs[1])
        self.assertIn("License: MIT", paragraphs[1])
        head, _, body = paragraphs[2].partition("\n")
        self.assertEqual(head, "License: MIT")
        lines = [line[1:] for line in body.split("\n")]
        self.assertTrue(all(line == "" or not line.startswith(" ") for line in lines), "indented by one space")
        licence = "\n".join("" if line == "." else line for line in lines)
        with open(os.path.join(release.ROOT, "LICENSE"), encoding="utf-8") as f:
            self.assertEqual(licence.strip(), f.read().strip())

    def test_changelog_names_this_version(self):
        changelog = gzip.decompress(self.contents[f"usr/share/doc/{RELEASE['name']}/changelog.gz"]).decode()
        self.assertTrue(changelog.startswith(f"{RELEASE['name']} ({RELEASE['version']}) "), changelog)

    def test_lintian_finds_no_error_and_only_explained_warnings(self):
        result = run("lintian", "--display-level", ">=warning", "--tag-display-limit", "0", self.deb)
        tags = re.findall(r"^([EW]): \S+: ([a-z0-9-]+)", result.stdout, re.M)
        self.assertEqual([t for kind, t in tags if kind == "E"], [], result.stdout)
        self.assertLessEqual({t for kind, t in tags if kind == "W"}, explained_warnings(), result.stdout)
        self.assertNotIn("internal error", result.stderr)


# --- Installed on this machine ---------------------------------------------------------------

def as_root(*args):
    return args if os.geteuid() == 0 else ("sudo", "-n") + args


def installed_packages():
    out = run("dpkg-query", "-W", "-f", "${Package}:${Architecture} ${db:Status-Abbrev}\n").stdout
    return {line.split()[0] for line in out.splitlines() if line.split()[1:2] in (["ii"], ["iU"], ["iF"])}


class Desktop:
    """A private Xvfb (a free display of its own choosing) with openbox on it, and a home of its own."""

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="release_home.")
        self.env = {"PATH": USER_PATH, "HOME": self.home, "LANG": "C.UTF-8"}
        try:
            self.x = XDesktop(self.env).__enter__()
        except BaseException:
            shutil.rmtree(self.home, ignore_errors=True)
            raise
        return self

    def __exit__(self, *exc):
        self.x.__exit__(*exc)
        shutil.rmtree(self.home, ignore_errors=True)

    @staticmethod
    def wait(what, condition, timeout=30.0):
        return wait_for(what, condition, timeout=timeout, interval=0.1)

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env, timeout=60)

    def visible_window(self, caption):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{caption}$").stdout.split()
        return out[0] if out else None


class InstalledTest(unittest.TestCase):
    """Runs after the install in main(); the package is on the machine."""

    def installed(self, *parts):
        return os.path.join("/", *parts)

    def test_files_are_installed_and_owned_by_the_package(self):
        listed = set(run("dpkg-query", "-L", RELEASE["name"]).stdout.split())
        for path in sorted(expected_files()):
            with self.subTest(path):
                self.assertTrue(os.path.isfile("/" + path))
                self.assertIn("/" + path, listed)

    def test_programs_start_from_their_desktop_entries_and_close_from_the_keyboard(self):
        # (program, window caption, key): Enter or Space presses the focused button, which ends
        # the game in both (Tumbrik's exit button, Lorvane_1's runaway button).
        cases = [("Tumbrik", "Form1", "Return"), ("Tumbrik", "Form1", "space"),
                 ("Lorvane_1", "MainForm", "space"), ("Lorvane_1", "MainForm", "Return")]
        with Desktop() as desk:
            for program, caption, key in cases:
                with self.subTest(program, key=key):
                    entry = configparser.ConfigParser(interpolation=None)
                    entry.optionxform = str
                    entry.read(self.installed("usr", "share", "applications", PROGRAMS[program] + ".desktop"))
                    # The entry names the program by its path: a launcher finds it whatever its PATH.
                    self.assertEqual(entry["Desktop Entry"]["TryExec"], f"/usr/games/{program}")
                    command = entry["Desktop Entry"]["Exec"].split()
                    self.assertEqual(command, [f"/usr/games/{program}"])
                    proc = subprocess.Popen(command, env=dict(desk.env, PATH=ROOT_PATH), stdout=subprocess.PIPE,
                                            stderr=subprocess.STDOUT)
                    try:
                        window = desk.wait(f"{program}'s window", lambda: desk.visible_window(caption))
                        info = run("xwininfo", "-id", window, env=desk.env).stdout
                        self.assertIn("IsViewable", info)
                        # Docks match the window to its entry by its class.
                        wm_class = run("xprop", "-id", window, "WM_CLASS", env=desk.env).stdout
                        self.assertIn('"%s"' % entry["Desktop Entry"]["StartupWMClass"], wm_class)
                        desk.xdotool("windowactivate", "--sync", window)
                        desk.xdotool("key", "--clearmodifiers", key)
                        self.assertEqual(proc.wait(timeout=30), 0, proc.stdout.read().decode(errors="replace"))
                    finally:
                        if proc.poll() is None:
                            proc.kill()
                            proc.wait()

    def test_desktop_entries_validate(self):
        for app_id in PROGRAMS.values():
            with self.subTest(app_id):
                path = self.installed("usr", "share", "applications", app_id + ".desktop")
                result = run("desktop-file-validate", path)
                self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_metainfo_validates(self):
        for app_id in PROGRAMS.values():
            with self.subTest(app_id):
                path = self.installed("usr", "share", "metainfo", app_id + ".metainfo.xml")
                result = run("appstreamcli", "validate", "--no-net", "--strict", "--pedantic", path)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotIn("pedantic:", result.stdout, "not even a pedantic note")

    def test_manual_pages_render_without_warnings(self):
        for program in PROGRAMS:
            with self.subTest(program):
                result = run("man", "--warnings", "-E", "UTF-8", "6", program,
                             env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0", PAGER="cat"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertIn(program, result.stdout)
                self.assertIn(RELEASE["version"], result.stdout)


class RemovedTest(unittest.TestCase):
    """Runs after main() purged the package and what it alone pulled in."""

    def test_no_file_or_folder_of_the_package_is_left(self):
        for path in sorted(REMOVAL["paths"]):
            with self.subTest(path):
                self.assertFalse(os.path.lexists(path))

    def test_dpkg_keeps_no_trace_of_it(self):
        self.assertEqual(run("dpkg-query", "-W", "-f", "${db:Status-Abbrev}", RELEASE["name"]).stdout.strip(), "")
        leftovers = [f for f in os.listdir("/var/lib/dpkg/info") if f.startswith(RELEASE["name"] + ".")]
        self.assertEqual(leftovers, [])

    def test_installed_packages_are_as_before(self):
        self.assertEqual(installed_packages(), REMOVAL["before"])


REMOVAL = {}


def apt_get(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(*as_root("apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", *args), env=env, timeout=1800)


def install_and_remove(loader, runner):
    """Installs, runs InstalledTest, purges, runs RemovedTest. Returns whether all went well."""
    name = RELEASE["name"]
    if run("dpkg-query", "-W", "-f", "${db:Status-Abbrev}", name).stdout.strip():
        print(f"{name} is on this machine already: remove it (apt-get purge {name}) to run the install test")
        return False
    before = installed_packages()
    members = run("dpkg-deb", "--contents", deb_path()).stdout.splitlines()
    # What should be gone afterwards: the package's files, and the folders it alone brought.
    paths = {"/" + line.split(None, 5)[5].removeprefix("./").rstrip("/") for line in members}
    paths = {p for p in paths if p != "/" and not os.path.lexists(p)}
    REMOVAL.update(before=before, paths=paths)

    result = apt_get("install", "--no-install-recommends", os.path.abspath(deb_path()))
    ok = result.returncode == 0
    if ok:
        ok = runner.run(loader.loadTestsFromTestCase(InstalledTest)).wasSuccessful()
    else:
        print("apt-get install failed:\n" + result.stdout + result.stderr)
    purge = apt_get("purge", name)
    # Packages the install pulled in for it go as well (by name: autoremove could take others).
    pulled = sorted(installed_packages() - before)
    if pulled:
        purge = apt_get("purge", *pulled)
    if purge.returncode != 0:
        print("apt-get purge failed:\n" + purge.stdout + purge.stderr)
        ok = False
    return runner.run(loader.loadTestsFromTestCase(RemovedTest)).wasSuccessful() and ok


def main():
    global DIST, RELEASE
    args = [a for a in sys.argv[1:] if not a.startswith("-")]
    if len(args) < 2:
        sys.exit(__doc__)
    DIST, RELEASE = args[0], release.read_env(args[1])
    loader, runner = unittest.TestLoader(), unittest.TextTestRunner(verbosity=2)
    ok = runner.run(loader.loadTestsFromTestCase(DebContentsTest)).wasSuccessful()
    if "--no-install" not in sys.argv:
        ok = install_and_remove(loader, runner) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
