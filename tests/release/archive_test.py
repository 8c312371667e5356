#!/usr/bin/env python3
"""Checks the archives that scripts/package.sh leaves in dist/. The Windows archive: its name and
entries, the read-me and the licence, and the two executables inside it, unpacked, with the
checks every release build of them gets (scripts/check-windows-exe.sh), their version
information and their reproducibility (no time stamp, no build folder). The web site's archive,
when there is one: one folder with the site's index page, sorted, owned by root, dated by the commit.

    archive_test.py DIST_DIR RELEASE_ENV

RELEASE_ENV is the release.env the build wrote (name, version, date).
"""

import calendar
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

import release

DIST = RELEASE = None
PROGRAMS = ("Tumbrik.exe", "Lorvane_1.exe")


class WindowsArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = f"{RELEASE['name']}-{RELEASE['version']}-win32"
        cls.path = os.path.join(DIST, cls.folder + ".zip")
        cls.unpacked = tempfile.mkdtemp(prefix="release_zip.")
        with zipfile.ZipFile(cls.path) as archive:
            cls.entries = archive.infolist()
            archive.extractall(cls.unpacked)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.unpacked)

    def file(self, name):
        return os.path.join(self.unpacked, self.folder, name)

    def test_holds_one_folder_with_the_programs_read_me_and_licence(self):
        expected = [self.folder + "/"] + [f"{self.folder}/{n}" for n in
                                          ("LICENSE.txt", "Lorvane_1.exe", "README.txt", "Tumbrik.exe")]
        self.assertEqual([e.filename for e in self.entries], expected, "sorted, nothing else")

    def test_entries_carry_the_commit_time_and_no_owner(self):
        stamp = release.source_date_epoch()
        for entry in self.entries:
            with self.subTest(entry.filename):
                # Zip keeps DOS times, in two-second steps, which zip rounds up; here they are UTC.
                self.assertLessEqual(abs(calendar.timegm(entry.date_time + (0, 0, 0)) - stamp), 1, entry.date_time)
                self.assertEqual(entry.extra, b"", "no owner or extra time fields")
                mode = entry.external_attr >> 16
                self.assertEqual(mode & 0o777, 0o755 if entry.is_dir() else 0o644)

    def test_text_files_read_in_notepad(self):
        for name in ("README.txt", "LICENSE.txt"):
            with self.subTest(name):
                with open(self.file(name), "rb") as f:
                    data = f.read()
                data.decode("utf-8")
                self.assertNotIn(b"@", data, "a placeholder left unfilled")
                lines = data.split(b"\n")
                self.assertEqual(lines[-1], b"", "ends with a line end")
                self.assertTrue(all(line.endswith(b"\r") for line in lines[:-1]), "CRLF line ends")

    def test_licence_is_the_projects(self):
        with open(self.file("LICENSE.txt"), "rb") as f:
            shipped = f.read().replace(b"\r\n", b"\n")
        with open(os.path.join(release.ROOT, "LICENSE"), "rb") as f:
            self.assertEqual(shipped, f.read())

    def test_read_me_names_the_version_and_both_programs(self):
        with open(self.file("README.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn(RELEASE["version"], text.splitlines()[0])
        for program in PROGRAMS + ("LICENSE.txt",):
            self.assertIn(program, text)

    def test_executables_pass_the_release_checks(self):
        for program in PROGRAMS:
            with self.subTest(program):
                result = subprocess.run([os.path.join(release.ROOT, "scripts", "check-windows-exe.sh"),
                                         self.file(program)], capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_executables_carry_the_version(self):
        major, minor, patch = RELEASE["version"].split(".")
        for program in PROGRAMS:
            with self.subTest(program):
                rc = subprocess.run(["i686-w64-mingw32-windres", "--input", self.file(program),
                                     "--output-format=rc"], capture_output=True, text=True, timeout=120).stdout
                self.assertRegex(rc, rf"FILEVERSION {major}, {minor}, {patch}, 0\n")
                self.assertRegex(rc, rf"PRODUCTVERSION {major}, {minor}, {patch}, 0\n")
                for key in ("FileVersion", "ProductVersion"):
                    self.assertIn(f'VALUE "{key}", "{RELEASE["version"]}"', rc)
                self.assertIn(f'name=""Forms.Program"" version=""{major}.{minor}.{patch}.0""', rc)
                self.assertIn(f'VALUE "OriginalFilename", "{program}"', rc)

    def test_executables_carry_no_link_time_and_no_build_folder(self):
        for program in PROGRAMS:
            with self.subTest(program):
                with open(self.file(program), "rb") as f:
                    data = f.read()
                (pe,) = struct.unpack_from("<I", data, 0x3C)
                self.assertEqual(data[pe:pe + 4], b"PE\0\0")
                (stamp,) = struct.unpack_from("<I", data, pe + 8)
                self.assertEqual(stamp, 0, "the COFF header's TimeDateStamp")
                self.assertNotIn(release.ROOT.encode(), data)
                self.assertIsNone(re.search(rb"/build/package/", data))


class WebArchiveTest(unittest.TestCase):
    def test_one_sorted_folder_with_the_index_page_owned_by_root(self):
        folder = f"{RELEASE['name']}-{RELEASE['version']}-web"
        path = os.path.join(DIST, folder + ".tar.gz")
        if not os.path.exists(path):
            self.skipTest("no web site in this release")
        with tarfile.open(path) as tar:
            members = tar.getmembers()
        names = [m.name for m in members]
        self.assertEqual(names[0], folder)
        self.assertIn(folder + "/index.html", names)
        self.assertTrue(all(n.startswith(folder + "/") for n in names[1:]), "nothing beside the folder")
        self.assertEqual(names, sorted(names), "sorted by name")
        stamp = release.source_date_epoch()
        wrong = [f"{m.name} {m.uid}:{m.gid} {oct(m.mode)} {m.mtime}" for m in members
                 if (m.uid, m.gid, m.mode, m.mtime) != (0, 0, 0o755 if m.isdir() else 0o644, stamp)
                 or not (m.isdir() or m.isfile())]
        self.assertEqual(wrong, [], f"plain files and folders, 0:0, 0755 or 0644, time {stamp}")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    DIST, RELEASE = sys.argv[1], release.read_env(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
