#!/usr/bin/env python3
"""Turns a program's MAINICON.xpm into the icon files its platform needs.

    xpm_icon.py ico IN.xpm OUT.ico          Windows icon (one entry, the picture's own size)
    xpm_icon.py png IN.xpm OUT.png [SIZE]   RGBA PNG, SIZE x SIZE (default 32), nearest neighbour

Only the standard library is used, so the build needs nothing beyond Python 3. The reader takes
XPM3 text as the programs keep it: one C array of strings, colours as #RGB / #RRGGBB /
#RRRRGGGGBBBB or None. Anything else is refused with a message naming the file and the line.
"""

import os
import re
import struct
import sys
import zlib

USAGE = "usage: xpm_icon.py ico IN.xpm OUT.ico\n       xpm_icon.py png IN.xpm OUT.png [SIZE]"
MAX_SIDE = 256  # the largest side a .ico entry can describe; also plenty for a program icon
TRANSPARENT = None


class XpmError(Exception):
    pass


class Picture:
    """Pixels as rows of (r, g, b) tuples or TRANSPARENT."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows


def _strings(text):
    """The string literals of the XPM array with the line each starts on.

    The text must be the XPM comment, then C declarations up to '{', then string literals
    separated by commas (comments allowed), then '}' and an optional ';'.
    """
    if not text.lstrip().startswith("/* XPM */"):
        raise XpmError("line 1: missing the '/* XPM */' header")
    i = text.index("/* XPM */") + len("/* XPM */")
    brace = text.find("{", i)
    if brace < 0:
        raise XpmError("no '{' opening the array")
    i = brace + 1
    line = text.count("\n", 0, i) + 1
    result = []
    expect_string = True  # after '{' or ',': a string (or '}' right after a trailing comma)
    while True:
        if i >= len(text):
            raise XpmError(f"line {line}: the array is not closed with '}}'")
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                raise XpmError(f"line {line}: unterminated comment")
            line += text.count("\n", i, end)
            i = end + 2
        elif c == '"':
            if not expect_string:
                raise XpmError(f"line {line}: missing ',' between strings")
            value, i = _literal(text, i + 1, line)
            result.append((line, value))
            expect_string = False
        elif c == ",":
            if expect_string:
                raise XpmError(f"line {line}: unexpected ','")
            expect_string = True
            i += 1
        elif c == "}":
            rest = text[i + 1 :].strip()
            if rest not in ("", ";"):
                raise XpmError(f"line {line}: unexpected text after the array")
            return result
        else:
            raise XpmError(f"line {line}: unexpected character {c!r} in the array")


def _literal(text, i, line):
    out = []
    while i < len(text):
        c = text[i]
        if c == '"':
            return "".join(out), i + 1
        if c == "\n":
            break
        if c == "\\" and i + 1 < len(text) and text[i + 1] in '"\\':
            out.append(text[i + 1])
            i += 2
            continue
        out.append(c)
        i += 1
    raise XpmError(f"line {line}: unterminated string")


def _colour(value, line):
    if value.lower() == "none":
        return TRANSPARENT
    m = re.fullmatch(r"#([0-9A-Fa-f]+)", value)
    if not m or len(m.group(1)) not in (3, 6, 12):
        raise XpmError(f"line {line}: unsupported colour {value!r} (use #RRGGBB or None)")
    digits = m.group(1)
    n = len(digits) // 3
    # Keep the most significant byte of each channel; #RGB means #RRGGBB.
    channels = [int(digits[k * n : (k + 1) * n], 16) for k in range(3)]
    if n == 1:
        return tuple(v * 17 for v in channels)
    return tuple(v >> (4 * (n - 2)) for v in channels)


def parse_xpm(text):
    strings = _strings(text)
    if not strings:
        raise XpmError("the array is empty")
    line, header = strings[0]
    fields = header.split()
    if len(fields) not in (4, 6) or not all(f.isdigit() for f in fields):
        raise XpmError(f"line {line}: the first string must be \"WIDTH HEIGHT COLOURS CHARS\"")
    width, height, ncolours, cpp = (int(f) for f in fields[:4])
    if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
        raise XpmError(f"line {line}: size {width}x{height} is outside 1..{MAX_SIDE}")
    if ncolours < 1 or cpp < 1:
        raise XpmError(f"line {line}: needs at least one colour and one character per pixel")
    if len(strings) != 1 + ncolours + height:
        raise XpmError(
            f"expected {ncolours} colour and {height} pixel strings, found {len(strings) - 1} strings in all"
        )

    palette = {}
    for line, entry in strings[1 : 1 + ncolours]:
        key, words = entry[:cpp], entry[cpp:].split()
        if len(key) < cpp:
            raise XpmError(f"line {line}: colour entry shorter than its key")
        if key in palette:
            raise XpmError(f"line {line}: colour key {key!r} defined twice")
        # Pairs of context and value; the colour context 'c' wins over grey and mono ones.
        contexts = {}
        k = 0
        while k + 1 < len(words):
            contexts[words[k]] = words[k + 1]
            k += 2
        if k != len(words):
            raise XpmError(f"line {line}: malformed colour entry {entry!r}")
        value = next((contexts[c] for c in ("c", "g", "g4", "m") if c in contexts), None)
        if value is None:
            raise XpmError(f"line {line}: colour entry {entry!r} has no 'c' colour")
        palette[key] = _colour(value, line)

    rows = []
    for line, row in strings[1 + ncolours :]:
        if len(row) != width * cpp:
            raise XpmError(f"line {line}: pixel row has {len(row)} characters, expected {width * cpp}")
        pixels = []
        for x in range(0, len(row), cpp):
            key = row[x : x + cpp]
            if key not in palette:
                raise XpmError(f"line {line}: pixel {key!r} is not in the colour table")
            pixels.append(palette[key])
        rows.append(pixels)
    return Picture(width, height, rows)


def scaled(picture, size):
    """Nearest-neighbour scaling to size x size (the icons are square; a non-square picture
    would be stretched, which is what an icon theme does anyway)."""
    return [
        [picture.rows[y * picture.height // size][x * picture.width // size] for x in range(size)]
        for y in range(size)
    ]


def png_bytes(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for p in row:
            raw.extend((0, 0, 0, 0) if p is TRANSPARENT else (*p, 255))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", ihdr)
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )


def ico_bytes(picture):
    """One icon entry: a 4-bit bitmap when the opaque colours fit in 16, else 32-bit BGRA.
    Both carry the 1-bit AND mask (set where transparent), which older Windows needs."""
    w, h, rows = picture.width, picture.height, picture.rows
    colours = sorted({p for row in rows for p in row if p is not TRANSPARENT})
    bpp = 4 if len(colours) <= 16 else 32

    def padded(row_bytes):
        return row_bytes + b"\0" * (-len(row_bytes) % 4)

    xor = bytearray()
    palette = b""
    if bpp == 4:
        colours += [(0, 0, 0)] * (16 - len(colours))
        index = {c: i for i, c in enumerate(colours)}
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
        for row in reversed(rows):  # bottom-up
            nibbles = [0 if p is TRANSPARENT else index[p] for p in row] + [0]
            packed = bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, w, 2))
            xor += padded(packed)
    else:
        for row in reversed(rows):
            xor += b"".join(b"\0\0\0\0" if p is TRANSPARENT else bytes((p[2], p[1], p[0], 255)) for p in row)

    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray((w + 7) // 8)
        for x, p in enumerate(row):
            if p is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += padded(bytes(bits))

    # BITMAPINFOHEADER: the height counts the colour bitmap and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack(
        "<BBBBHHII", w % 256, h % 256, 16 if bpp == 4 else 0, 0, 1, bpp, len(image), 6 + 16
    )
    return directory + entry + image


def write_atomically(path, data):
    # A build that is interrupted must not leave half an icon that looks up to date.
    tmp = f"{path}.tmp{os.getpid()}"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) < 3 or argv[0] not in ("ico", "png") or len(argv) > (4 if argv[0] == "png" else 3):
        print(USAGE, file=sys.stderr)
        return 2
    command, source, target = argv[:3]
    size = 32
    if len(argv) == 4:
        if not argv[3].isdigit() or not 1 <= int(argv[3]) <= 1024:
            print(f"xpm_icon: SIZE must be a whole number from 1 to 1024, not {argv[3]!r}", file=sys.stderr)
            return 2
        size = int(argv[3])
    try:
        with open(source, encoding="utf-8") as f:
            picture = parse_xpm(f.read())
    except OSError as e:
        print(f"xpm_icon: cannot read {source}: {e.strerror}", file=sys.stderr)
        return 1
    except (UnicodeDecodeError, XpmError) as e:
        print(f"xpm_icon: {source}: not a usable XPM picture: {e}", file=sys.stderr)
        return 1
    data = ico_bytes(picture) if command == "ico" else png_bytes(scaled(picture, size))
    try:
        write_atomically(target, data)
    except OSError as e:
        print(f"xpm_icon: cannot write {target}: {e.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
