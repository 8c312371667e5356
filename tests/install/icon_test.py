#!/usr/bin/env python3
"""Tests of the icon files the build draws from XPM pictures (cmake/XpmIcon.cmake): broken pictures
stop the build with the reason, and the PNG and ICO files written are decoded here, by ImageMagick
and by mingw windres, the programs' own icons included.

    icon_test.py CMAKE CXPM CONVERT ICOTOOL
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "XpmIcon.cmake")
PROGRAMS = ("press_me", "runaway_button")
ICON_SIZES = (32, 48, 64, 128, 256)  # the hicolor sizes the desktop build installs
CMAKE = CXPM = CONVERT = ICOTOOL = None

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
# 17 colours, one more than a 4-bit palette holds.
MANY_KEYS = "abcdefghijklmnopq"
MANY = xpm([MANY_KEYS + "."], {**{k: f"#{i * 15:02X}0000" for i, k in enumerate(MANY_KEYS)}, ".": "None"})


def read_png(data):
    """Decodes a non-interlaced PNG (grey or a palette of 1 to 8 bits, or 8-bit RGB, grey-alpha or
    RGBA, with any transparency chunk) into rows of RGBA tuples, checking every chunk's CRC."""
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
    assert interlace == 0, "expected no interlacing"
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    assert depth == 8 or (ctype in (0, 3) and depth in (1, 2, 4)), f"unexpected depth {depth} for type {ctype}"
    palette, transparency = [], b""
    for kind, body in chunks:
        if kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            transparency = body
    stride, step = (w * channels * depth + 7) // 8, max(1, channels * depth // 8)
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    assert len(raw) == h * (1 + stride), "image data of the wrong length"
    rows, prev = [], bytes(stride)
    for y in range(h):
        line = raw[y * (1 + stride) : (y + 1) * (1 + stride)]
        ftype, cur = line[0], bytearray(line[1:])
        for i in range(len(cur)):
            a = cur[i - step] if i >= step else 0
            b, c = prev[i], prev[i - step] if i >= step else 0
            p = a + b - c
            pred = {0: 0, 1: a, 2: b, 3: (a + b) // 2,
                    4: min((a, b, c), key=lambda v: (abs(p - v), (a, b, c).index(v)))}[ftype]
            cur[i] = (cur[i] + pred) & 0xFF
        prev = bytes(cur)
        if ctype in (0, 3):
            per_byte = 8 // depth
            samples = [cur[x // per_byte] >> (8 - depth * (x % per_byte + 1)) & ((1 << depth) - 1)
                       for x in range(w)]
            if ctype == 3:
                row = [palette[i] + (transparency[i] if i < len(transparency) else 255,) for i in samples]
            else:
                hidden = struct.unpack(">H", transparency)[0] if transparency else None
                row = [(v * 255 // ((1 << depth) - 1),) * 3 + (0 if v == hidden else 255,) for v in samples]
        else:
            pixels = [tuple(cur[x : x + channels]) for x in range(0, len(cur), channels)]
            grow = {2: lambda p: (p[0],) * 3 + (p[1],), 3: lambda p: p + (255,), 4: lambda p: p}[channels]
            row = [grow(p) for p in pixels]
        # Only the alpha of hidden pixels is meaningful; their colour may be anything.
        rows.append([p if p[3] else CLEAR for p in row])
    return rows


def assert_nearest(rows, source):
    """Every pixel of rows (a square scaling of source) is a copy of a source pixel it covers: no
    blending, no new colours, and an exact copy where the scale is a whole number."""
    size, height, width = len(rows), len(source), len(source[0])
    assert all(len(row) == size for row in rows), "not square"
    for y, row in enumerate(rows):
        ys = range(y * height // size, -(-(y + 1) * height // size))
        for x, pixel in enumerate(row):
            xs = range(x * width // size, -(-(x + 1) * width // size))
            assert pixel in {source[sy][sx] for sy in ys for sx in xs}, f"pixel {x},{y} is {pixel}"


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
    # The header's image size may be left out, or count the colour bitmap alone or with the mask.
    assert bsize in (0, h * stride, h * stride + h * mask_stride), "the header's image size is wrong"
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


def program_xpm(program):
    with open(os.path.join(SOURCE_DIR, program, "MAINICON.xpm"), encoding="utf-8") as f:
        return f.read()


def draw(src, out, size=None):
    """Runs the build's icon command; returns the finished process."""
    command = [CMAKE, f"-DCXPM={CXPM}", f"-DCONVERT={CONVERT}", f"-DICOTOOL={ICOTOOL}",
               f"-DINPUT={src}", f"-DOUTPUT={out}"]
    if size is not None:
        command.append(f"-DSIZE={size}")
    return subprocess.run(command + ["-P", SCRIPT], capture_output=True, text=True, timeout=60)


class IconCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="icon_test.")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def convert(self, text, kind, size=None, name="out"):
        """The bytes of the icon drawn from XPM text, in a folder of its own (self.output is its
        path); kind is "png" or "ico"."""
        folder = tempfile.mkdtemp(dir=self.dir)
        src = os.path.join(folder, name + ".xpm")
        with open(src, "w", encoding="utf-8") as f:
            f.write(text)
        self.output = os.path.join(folder, f"{name}.{kind}")
        result = draw(src, self.output, size)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), sorted([name + ".xpm", f"{name}.{kind}"]),
                         "nothing but the icon may be left beside the picture")
        with open(self.output, "rb") as f:
            return f.read()

    def assertRefused(self, src, out, size, *reasons):
        result = draw(src, out, size)
        self.assertNotEqual(result.returncode, 0)
        for reason in reasons:
            self.assertIn(reason, " ".join(result.stderr.split()))  # the message may be wrapped
        left = sorted(set(os.listdir(os.path.dirname(out))) - {os.path.basename(src)})
        self.assertEqual(left, [], "no output, whole or partial, may be left behind")


class RefusalTest(IconCase):
    GOOD_COLOURS = {".": "None", "#": "#000000"}

    def test_broken_pictures_stop_the_build_with_the_reason(self):
        invalid = "Xpm Error: Invalid XPM file."
        cases = [
            ("no XPM comment", 'static char *x[] = {"1 1 1 1", ". c None", "."};', invalid, "line 1"),
            ("no array", "/* XPM */\nnothing here\n", invalid, "line 3"),
            ("unterminated string", '/* XPM */\nx = {"1 1 1 1,\n". c None", "."};', invalid, "line 2"),
            ("unterminated comment", '/* XPM */\nx = {"1 1 1 1", /* oops ". c None", "."};', invalid,
             "line 2"),
            ("empty array", "/* XPM */\nx = {};", invalid, "line 2"),
            ("short header", xpm(["."], {".": "None"}, header="1 1 1"), invalid, "line 3"),
            ("words in header", xpm(["."], {".": "None"}, header="one 1 1 1"), invalid, "line 3"),
            ("zero width", xpm(["."], {".": "None"}, header="0 1 1 1"), invalid, "line 4"),
            ("too wide", xpm(["."], {".": "None"}, header="257 1 1 1"), invalid, "line 5"),
            ("no colours", xpm(["."], {}, header="1 1 0 1"), invalid, "line 4"),
            ("missing row", xpm(["..", ".."], self.GOOD_COLOURS, header="2 3 2 1"), invalid, "line 9"),
            ("short row", xpm(["..", "."], self.GOOD_COLOURS), invalid, "line 7"),
            ("unknown pixel", xpm([".x"], self.GOOD_COLOURS), invalid, "line 6"),
            ("bad hex", xpm(["#"], {"#": "#12345"}), "unrecognized color"),
            ("symbolic only", xpm(["#"], {"#": "#000000"}).replace("# c #000000", "# s edge"),
             "unrecognized color"),
        ]
        for n, (name, text, *reasons) in enumerate(cases):
            for kind, size in (("png", 32), ("ico", None)):
                with self.subTest(name, kind=kind):
                    os.makedirs(self.path(f"{n}{kind}"))
                    src = self.write(f"{n}{kind}/bad.xpm", text)
                    self.assertRefused(src, self.path(f"{n}{kind}/bad.{kind}"), size,
                                       f"{src}: not a usable XPM picture:", *reasons)

    def test_slips_the_readers_pass_still_give_the_picture_the_strings_describe(self):
        # libXpm and ImageMagick read the strings and pass over these slips of C syntax; what
        # counts is that the icon is still the one drawn.
        cases = [
            ("array not closed", '/* XPM */\nx = {"1 1 1 1", ". c #FF0000", "."'),
            ("text after the array", xpm(["."], {".": "#FF0000"}) + "junk"),
            ("missing comma", '/* XPM */\nx = {"1 1 1 1" ". c #FF0000", "."};'),
            ("doubled comma", '/* XPM */\nx = {"1 1 1 1",, ". c #FF0000", "."};'),
            ("stray token", '/* XPM */\nx = {"1 1 1 1", 42, ". c #FF0000", "."};'),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.assertEqual(read_png(self.convert(text, "png", 1)), [[RED]])

    def test_more_than_sixteen_colours_cannot_be_the_program_icon(self):
        src = self.write("many.xpm", MANY)
        self.assertRefused(src, self.path("many.ico"), None, f"{src}: cannot be a 16-colour icon")

    def test_unreadable_input_unwritable_output_and_a_bad_size(self):
        self.assertRefused(self.path("missing.xpm"), self.path("out.png"), 32, "Cannot open file")
        src = self.write("in.xpm", SMALL)
        for kind in ("png", "ico"):
            with self.subTest(kind):
                result = draw(src, os.path.join(self.dir, "no", "such", f"dir.{kind}"), 32)
                self.assertNotEqual(result.returncode, 0)
        self.assertEqual(os.listdir(self.dir), ["in.xpm"])
        for size in ("", "0", "-4", "big", "4.5"):
            with self.subTest(size=size):
                self.assertRefused(src, self.path("out.png"), size, "SIZE must be a whole number")
        self.assertRefused(src, self.path("out.bmp"), None, "ends in .png or .ico")


class PictureTest(IconCase):
    def test_colour_notations(self):
        cases = [
            ("#FF8000", (255, 128, 0, 255)),
            ("#ff8000", (255, 128, 0, 255)),
            ("#F80", (255, 136, 0, 255)),
            ("#FFFF80800000", (255, 128, 0, 255)),
            ("None", CLEAR),
            ("none", CLEAR),
        ]
        for notation, rgba in cases:
            with self.subTest(notation):
                self.assertEqual(read_png(self.convert(xpm(["x"], {"x": notation}), "png", 1)), [[rgba]])

    def test_layout_variants(self):
        # Comments between strings, a hotspot in the header, two characters a pixel, and a
        # colour given for several contexts where 'c' must win.
        text = (
            "/* XPM */\nstatic const char *x[] = {\n/* size */\n\"2 1 2 2 0 0\",\n"
            "\"aa m #FFFFFF c #FF0000\", /* red */\n\"bb c #00FF00\",\n/* pixels */\n\"aabb\"\n};\n"
        )
        self.assertEqual(read_png(self.convert(text, "png", 2))[0], [RED, GREEN])

    def test_scaling_by_nearest_neighbour(self):
        r, c, g, b, w = RED, CLEAR, GREEN, BLUE, WHITE
        cases = [
            ("doubled", 6, [[r, r, c, c, g, g]] * 3 + [[b, b, w, w, r, r]] * 3),
            ("height stretched", 3, None),
            ("uneven", 4, None),
            ("shrunk to one pixel", 1, None),
        ]
        for name, size, expected in cases:
            with self.subTest(name):
                rows = read_png(self.convert(SMALL, "png", size))
                assert_nearest(rows, SMALL_PIXELS)
                if expected:
                    self.assertEqual(rows, expected)

    def test_the_same_picture_gives_the_same_bytes(self):
        for kind, size in (("png", 256), ("ico", None)):
            with self.subTest(kind):
                first = self.convert(SMALL, kind, size, name="first")
                self.assertEqual(self.convert(SMALL, kind, size, name="second"), first)
                self.assertNotIn(b"tIME", first)
                self.assertNotIn(b"date:", first)


class IcoTest(IconCase):
    def test_a_4_bit_entry_at_the_pictures_own_size(self):
        (w, h, ncol, planes, bpp), rows = read_ico(self.convert(SMALL, "ico"))
        self.assertEqual((w, h, ncol, planes, bpp), (3, 2, 16, 1, 4))
        self.assertEqual(rows, SMALL_PIXELS)

    def test_a_256_pixel_picture_is_written_as_size_zero(self):
        data = self.convert(xpm(["#" * 255 + "."] * 256, {"#": "#000080", ".": "None"}), "ico")
        self.assertEqual(data[6:8], b"\0\0")  # the directory's way of saying 256
        (w, h, _, _, _), rows = read_ico(data)
        self.assertEqual((w, h), (256, 256))
        self.assertEqual(rows[255][254:], [(0, 0, 128, 255), CLEAR])

    def test_imagemagick_reads_the_same_pixels(self):
        ico = self.convert(SMALL, "ico")
        out = subprocess.run([CONVERT, self.output, "-depth", "8", "rgba:-"], capture_output=True,
                             timeout=60, check=True).stdout
        theirs = [tuple(out[i : i + 4]) for i in range(0, len(out), 4)]
        self.assertEqual([p if p[3] else CLEAR for p in theirs], [p for row in read_ico(ico)[1] for p in row])

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-windres"), "mingw windres is not installed")
    def test_windres_accepts_the_programs_icons(self):
        for program in PROGRAMS:
            with self.subTest(program):
                self.convert(program_xpm(program), "ico", name=program)
                rc = self.write(program + ".rc", f'MAINICON ICON "{self.output}"\n')
                windres = ["x86_64-w64-mingw32-windres", rc, "-O", "coff", "-o", self.path("x.o")]
                result = subprocess.run(windres, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)


class ProgramIconTest(IconCase):
    def picture(self, program, kind, size=None):
        return self.convert(program_xpm(program), kind, size, name=f"{program}{size or ''}")

    def test_icons_are_32_pixels_in_the_16_vga_colours(self):
        for program in PROGRAMS:
            with self.subTest(program):
                (w, h, ncol, _, bpp), rows = read_ico(self.picture(program, "ico"))
                self.assertEqual((w, h, ncol, bpp), (32, 32, 16, 4))
                opaque = {"#%02X%02X%02X" % p[:3] for row in rows for p in row if p[3]}
                self.assertLessEqual(opaque, VGA)
                self.assertGreater(len(opaque), 2, "still the blank placeholder?")

    def test_the_installed_sizes_show_the_icons_pixels_scaled(self):
        for program in PROGRAMS:
            _, icon = read_ico(self.picture(program, "ico"))
            for size in ICON_SIZES:
                with self.subTest(program, size=size):
                    rows = read_png(self.picture(program, "png", size))
                    self.assertEqual((len(rows), len(rows[0])), (size, size))
                    assert_nearest(rows, icon)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    CMAKE, CXPM, CONVERT, ICOTOOL = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
