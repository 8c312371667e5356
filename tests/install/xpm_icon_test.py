#!/usr/bin/env python3
"""Tests of tools/xpm_icon.py: the XPM reader's refusals, the PNG and ICO it writes (decoded
here and, where available, by ImageMagick and mingw windres), and the programs' own icons."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SOURCE_DIR = os.environ.get("FORMS_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(SOURCE_DIR, "tools", "xpm_icon.py")
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(TOOL))
import xpm_icon  # noqa: E402

VGA = {
    "#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#C0C0C0",
    "#808080", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF",
}
CLEAR = (0, 0, 0, 0)
RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


def xpm(rows, colours, header=None):
    """XPM text for pixel rows (one char a pixel) and a {char: colour} table."""
    lines = ["/* XPM */", "static const char *MAINICON[] = {"]
    strings = [header or f"{len(rows[0])} {len(rows)} {len(colours)} 1"]
    strings += [f"{k} c {v}" for k, v in colours.items()] + rows
    lines.append(",\n".join(f'"{s}"' for s in strings))
    lines.append("};")
    return "\n".join(lines) + "\n"


# 3 x 2: an odd width exercises the 4-bit rows' last nibble and the 4-byte row padding.
SMALL = xpm(["r.g", "bwr"], {".": "None", "r": "#FF0000", "g": "#00FF00", "b": "#0000FF", "w": "#FFFFFF"})
SMALL_PIXELS = [[RED, CLEAR, GREEN], [BLUE, WHITE, RED]]


def read_png(data):
    """Decodes the PNGs the tool writes (8-bit RGBA, any filter) into rows of RGBA tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature"
    pos, chunks = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        assert crc == zlib.crc32(kind + body), f"bad CRC in {kind!r}"
        chunks.append((kind, body))
        pos += 12 + length
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND"
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, ctype, interlace) == (8, 6, 0), "expected 8-bit RGBA, not interlaced"
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    assert len(raw) == h * (1 + 4 * w), "image data of the wrong length"
    rows, prev = [], bytes(4 * w)
    for y in range(h):
        line = raw[y * (1 + 4 * w) : (y + 1) * (1 + 4 * w)]
        ftype, cur = line[0], bytearray(line[1:])
        for i in range(len(cur)):
            a = cur[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            pred = {0: 0, 1: a, 2: b, 3: (a + b) // 2,
                    4: min((a, b, c), key=lambda v: (abs(p - v), (a, b, c).index(v)))}[ftype]
            cur[i] = (cur[i] + pred) & 0xFF
        prev = bytes(cur)
        rows.append([tuple(cur[x : x + 4]) for x in range(0, len(cur), 4)])
    return rows


def read_ico(data):
    """Decodes a one-entry .ico into (entry fields, rows of RGBA); checks the mask agrees."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    assert (reserved, kind, count) == (0, 1, 1)
    w, h, ncol, res, planes, bpp, size, offset = struct.unpack("<BBBBHHII", data[6:22])
    assert offset == 22 and offset + size == len(data), "entry size or offset does not match the file"
    image = data[offset:]
    w, h = w or 256, h or 256  # a zero byte in the directory stands for 256
    hsize, bw, bh, bplanes, bbpp, compression, bsize = struct.unpack("<IiiHHII", image[:24])
    assert (hsize, bw, bh, bplanes, bbpp, compression) == (40, w, 2 * h, 1, bpp, 0)
    pos = 40
    palette = []
    if bpp == 4:
        palette = [tuple(image[pos + 4 * i : pos + 4 * i + 3][::-1]) for i in range(16)]
        pos += 64
    stride = ((w * bpp + 31) // 32) * 4
    mask_stride = ((w + 31) // 32) * 4
    assert len(image) == pos + h * stride + h * mask_stride, "bitmap sizes do not add up"
    assert bsize in (0, h * stride + h * mask_stride), "the header's image size is wrong"
    rows = []
    for y in range(h):
        src = h - 1 - y  # bottom-up
        line = image[pos + src * stride : pos + (src + 1) * stride]
        mask = image[pos + h * stride + src * mask_stride : pos + h * stride + (src + 1) * mask_stride]
        row = []
        for x in range(w):
            hidden = mask[x // 8] >> (7 - x % 8) & 1
            if bpp == 4:
                index = line[x // 2] >> (0 if x % 2 else 4) & 0xF
                pixel = palette[index] + (255,)
            else:
                b, g, r, a = line[4 * x : 4 * x + 4]
                pixel = (r, g, b, a)
                assert (a == 0) == bool(hidden), "alpha and AND mask disagree"
            row.append(CLEAR if hidden else pixel)
        rows.append(row)
    return (w, h, ncol, planes, bpp), rows


class ToolCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="xpm_icon_test.")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True, timeout=60)

    def convert(self, text, command, *extra):
        src = self.write("in.xpm", text)
        out = self.path("out." + command)
        result = self.run_tool(command, src, out, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, "rb") as f:
            return f.read()


class RefusalTest(ToolCase):
    GOOD_COLOURS = {".": "None", "#": "#000000"}

    def test_malformed_xpm_is_refused_with_a_reason(self):
        cases = [
            ("no XPM comment", "static char *x[] = {\"1 1 1 1\", \". c None\", \".\"};", "/* XPM */"),
            ("no array", "/* XPM */\nnothing here\n", "'{'"),
            ("array not closed", '/* XPM */\nx = {"1 1 1 1", ". c None", "."', "not closed"),
            ("text after the array", xpm(["."], {".": "None"}) + "junk", "after the array"),
            ("missing comma", '/* XPM */\nx = {"1 1 1 1" ". c None", "."};', "missing ','"),
            ("doubled comma", '/* XPM */\nx = {"1 1 1 1",, ". c None", "."};', "unexpected ','"),
            ("unterminated string", '/* XPM */\nx = {"1 1 1 1,\n". c None", "."};', "unterminated string"),
            ("unterminated comment", '/* XPM */\nx = {"1 1 1 1", /* oops ". c None", "."};', "comment"),
            ("stray token", '/* XPM */\nx = {"1 1 1 1", 42, ". c None", "."};', "unexpected character"),
            ("empty array", "/* XPM */\nx = {};", "empty"),
            ("short header", xpm(["."], {".": "None"}, header="1 1 1"), "WIDTH HEIGHT"),
            ("words in header", xpm(["."], {".": "None"}, header="one 1 1 1"), "WIDTH HEIGHT"),
            ("zero width", xpm(["."], {".": "None"}, header="0 1 1 1"), "outside"),
            ("too large", xpm(["."], {".": "None"}, header="257 1 1 1"), "outside"),
            ("no colours", xpm(["."], {}, header="1 1 0 1"), "at least one colour"),
            ("missing row", xpm(["..", ".."], self.GOOD_COLOURS, header="2 3 2 1"), "pixel strings"),
            ("short row", xpm(["..", "."], self.GOOD_COLOURS), "expected 2"),
            ("unknown pixel", xpm([".x"], self.GOOD_COLOURS), "'x' is not in the colour table"),
            ("key twice", xpm(["."], {".": "None", "#": "#000000"}).replace("# c", ". c"), "defined twice"),
            ("bad hex", xpm(["#"], {"#": "#12345"}), "unsupported colour"),
            ("colour name", xpm(["#"], {"#": "red"}), "unsupported colour"),
            ("no colour value", xpm(["#"], {"#": "#000000"}).replace("# c #000000", "# c"), "malformed"),
            ("symbolic only", xpm(["#"], {"#": "#000000"}).replace("# c #000000", "# s edge"),
             "no 'c' colour"),
        ]
        for n, (name, text, reason) in enumerate(cases):
            for command in ("png", "ico"):
                with self.subTest(name, command=command):
                    src = self.write("bad.xpm", text)
                    out = self.path(f"bad{n}.{command}")  # one per case, so a failure cannot spread
                    result = self.run_tool(command, src, out)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"xpm_icon: {src}: not a usable XPM picture", result.stderr)
                    self.assertIn(reason, result.stderr)
                    self.assertFalse(os.path.exists(out), "no output may be left behind")

    def test_unreadable_input_and_unwritable_output(self):
        result = self.run_tool("png", self.path("missing.xpm"), self.path("out.png"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot read", result.stderr)
        src = self.write("in.xpm", SMALL)
        result = self.run_tool("ico", src, os.path.join(self.dir, "no", "such", "dir.ico"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write", result.stderr)

    def test_bad_command_lines_print_the_usage(self):
        src = self.write("in.xpm", SMALL)
        out = self.path("out.png")
        bad = ([], ["png", src], ["bmp", src, out], ["ico", src, out, "32"], ["png", src, out, "32", "x"])
        for args in bad:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)
        for size in ("0", "-4", "big", "1025"):
            with self.subTest(size=size):
                result = self.run_tool("png", src, out, size)
                self.assertEqual(result.returncode, 2)
                self.assertIn("SIZE", result.stderr)
        self.assertFalse(os.path.exists(out))


class ReaderTest(ToolCase):
    def test_colour_notations(self):
        cases = [
            ("#FF8000", (255, 128, 0)),
            ("#ff8000", (255, 128, 0)),
            ("#F80", (255, 136, 0)),
            ("#FFFF80800000", (255, 128, 0)),
            ("None", None),
            ("none", None),
        ]
        for notation, rgb in cases:
            with self.subTest(notation):
                picture = xpm_icon.parse_xpm(xpm(["x"], {"x": notation}))
                self.assertEqual(picture.rows, [[rgb]])

    def test_layout_variants(self):
        # Comments between strings, a hotspot in the header, two characters a pixel, and a
        # colour given for several contexts where 'c' must win.
        text = (
            "/* XPM */\nstatic const char *x[] = {\n/* size */\n\"2 1 2 2 0 0\",\n"
            "\"aa m #FFFFFF c #FF0000\", /* red */\n\"bb g #00FF00\",\n/* pixels */\n\"aabb\"\n};\n"
        )
        self.assertEqual(xpm_icon.parse_xpm(text).rows, [[(255, 0, 0), (0, 255, 0)]])


class PngTest(ToolCase):
    def test_scaling_by_nearest_neighbour(self):
        r, c, g, b, w = RED, CLEAR, GREEN, BLUE, WHITE
        cases = [
            # The 3 x 2 picture stretched to squares: each output pixel takes the source pixel
            # its top-left corner falls in.
            ("height stretched", "3", [[r, c, g], [r, c, g], [b, w, r]]),
            ("doubled", "6", [[r, r, c, c, g, g]] * 3 + [[b, b, w, w, r, r]] * 3),
            ("uneven", "4", [[r, r, c, g], [r, r, c, g], [b, b, w, r], [b, b, w, r]]),
            ("shrunk to one pixel", "1", [[r]]),
        ]
        for name, size, expected in cases:
            with self.subTest(name):
                self.assertEqual(read_png(self.convert(SMALL, "png", size)), expected)

    def test_default_size_is_32(self):
        rows = read_png(self.convert(SMALL, "png"))
        self.assertEqual((len(rows), len(rows[0])), (32, 32))
        self.assertEqual((rows[0][0], rows[0][31], rows[31][0], rows[31][15]), (RED, GREEN, BLUE, WHITE))


class IcoTest(ToolCase):
    def test_sixteen_colours_make_a_4_bit_entry(self):
        (w, h, ncol, planes, bpp), rows = read_ico(self.convert(SMALL, "ico"))
        self.assertEqual((w, h, ncol, planes, bpp), (3, 2, 16, 1, 4))
        self.assertEqual(rows, SMALL_PIXELS)

    def test_more_colours_make_a_32_bit_entry(self):
        keys = "abcdefghijklmnopq"  # 17 colours, one more than a 4-bit palette holds
        colours = {k: f"#{i * 15:02X}{255 - i * 15:02X}80" for i, k in enumerate(keys)}
        colours["."] = "None"
        rows_in = [keys + ".", "." + keys]
        (w, h, ncol, planes, bpp), rows = read_ico(self.convert(xpm(rows_in, colours), "ico"))
        self.assertEqual((w, h, ncol, planes, bpp), (18, 2, 0, 1, 32))
        expected = [[CLEAR if k == "." else (int(colours[k][1:3], 16), int(colours[k][3:5], 16), 0x80, 255)
                     for k in row] for row in rows_in]
        self.assertEqual(rows, expected)

    def test_a_256_pixel_picture_is_written_as_size_zero(self):
        data = self.convert(xpm(["#" * 255 + "."] * 256, {"#": "#000080", ".": "None"}), "ico")
        self.assertEqual(data[6:8], b"\0\0")  # the directory's way of saying 256
        (w, h, _, _, _), rows = read_ico(data)
        self.assertEqual((w, h), (256, 256))
        self.assertEqual(rows[255][254:], [(0, 0, 128, 255), CLEAR])

    @unittest.skipUnless(os.path.exists("/usr/bin/convert"), "ImageMagick is not installed")
    def test_imagemagick_reads_the_same_pixels(self):
        for name, text in (("4-bit", SMALL), ("32-bit", xpm(["abcdefghijklmnopq."], {
                **{k: f"#{i * 15:02X}0000" for i, k in enumerate("abcdefghijklmnopq")}, ".": "None"}))):
            with self.subTest(name):
                ico = self.path("x.ico")
                self.assertEqual(self.run_tool("ico", self.write("x.xpm", text), ico).returncode, 0)
                out = subprocess.run(["/usr/bin/convert", ico, "-depth", "8", "rgba:-"], capture_output=True,
                                     timeout=60, check=True).stdout
                with open(ico, "rb") as f:
                    _, rows = read_ico(f.read())
                theirs = [tuple(out[i : i + 4]) for i in range(0, len(out), 4)]
                ours = [p for row in rows for p in row]
                # Only the alpha of hidden pixels is meaningful; their colour may be anything.
                self.assertEqual([p if p[3] else CLEAR for p in theirs], ours)

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-windres"), "mingw windres is not installed")
    def test_windres_accepts_the_programs_icons(self):
        for program in ("press_me", "runaway_button"):
            with self.subTest(program):
                ico = self.path(program + ".ico")
                result = self.run_tool("ico", os.path.join(SOURCE_DIR, program, "MAINICON.xpm"), ico)
                self.assertEqual(result.returncode, 0, result.stderr)
                rc = self.write(program + ".rc", f'MAINICON ICON "{ico}"\n')
                windres = ["x86_64-w64-mingw32-windres", rc, "-O", "coff", "-o", self.path("x.o")]
                result = subprocess.run(windres, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)


class ProgramIconTest(unittest.TestCase):
    def test_icons_are_32_pixels_in_the_16_vga_colours(self):
        for program in ("press_me", "runaway_button"):
            with self.subTest(program):
                with open(os.path.join(SOURCE_DIR, program, "MAINICON.xpm"), encoding="utf-8") as f:
                    text = f.read()
                picture = xpm_icon.parse_xpm(text)
                self.assertEqual((picture.width, picture.height), (32, 32))
                used = {p for row in picture.rows for p in row}
                self.assertLessEqual(len(used), 16)
                opaque = {"#%02X%02X%02X" % p for p in used if p is not None}
                self.assertLessEqual(opaque, VGA)
                self.assertGreater(len(opaque), 2, "still the blank placeholder?")


if __name__ == "__main__":
    unittest.main()
