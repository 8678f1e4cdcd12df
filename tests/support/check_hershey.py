#!/usr/bin/env python3
"""Checks a ".HZE" vector font against the Hershey ".jhf" file it was made from.

    check_hershey.py FONT.jhf FONT.HZE [FONT.LZ1]

An outside reading of both files (python3 only, nothing of the program):
every glyph of codes 32..126 must equal the strokes of the ".jhf" glyph in
file order as open polylines (a move, then lines) within 1e-4 glyph units
under the transform x' = x * 10/21, y' = (9 - y) * 10/21, shifted so that the
leftmost drawn x is 0; its width word must be 100 x the extent, rounded; a
glyph without strokes has no glyph code and the width 3.00 for the blank.
The umlauts (132 148 129 142 153 154) must be their letter's polylines
followed by two more two-point polylines above the letter. The header: maker
tag "Mar-vek", the 6-byte reals 180900000.0 and its reciprocal, byte 14 = 1,
a font name, glyph starts rising from 0 to the glyph code size.
With an ".LZ1" character set: its entries (count, 20-byte entries of code,
first record counted from 1 and record count) and 13-byte records must hold
the same strokes under the transform, not shifted, and the same umlauts.

Exit code 0 when everything holds, 1 with one line per failure, 2 for a
wrong command line or an unreadable file.
"""
import struct
import sys

HEADER = 1661
TOL = 1e-4
SCALE = 10.0 / 21.0
UMLAUTS = {132: "a", 148: "o", 129: "u", 142: "A", 153: "O", 154: "U"}


def parse_jhf(text):
    lines = text.replace("\r", "").split("\n")
    glyphs = []
    i = 0
    while i < len(lines):
        head = lines[i]
        if not head.strip():
            i += 1
            continue
        count = int(head[5:8])
        pairs = head[8:]
        i += 1
        while len(pairs) < 2 * count and i < len(lines):
            pairs += lines[i]
            i += 1
        if len(pairs) != 2 * count:
            raise ValueError("glyph %s: %d characters for %d pairs" % (head[:5], len(pairs), count))
        strokes, stroke = [], []
        for k in range(1, count):
            cx, cy = pairs[2 * k], pairs[2 * k + 1]
            if cx == " " and cy == "R":
                if stroke:
                    strokes.append(stroke)
                stroke = []
            else:
                stroke.append((ord(cx) - ord("R"), ord(cy) - ord("R")))
        if stroke:
            strokes.append(stroke)
        glyphs.append(strokes)
    return glyphs


def real48(b):
    if b[0] == 0:
        return 0.0
    mant = int.from_bytes(b[1:5], "little") | ((b[5] & 0x7F) << 32)
    value = (1.0 + mant / 2.0 ** 39) * 2.0 ** (b[0] - 129)
    return -value if b[5] & 0x80 else value


def decode_glyph(code):
    """Polylines of a glyph code of moves (126) and lines (127); None on any other op."""
    polylines = []
    pos = 0
    while pos < len(code):
        op = code[pos]
        if op not in (126, 127) or pos + 9 > len(code):
            return None
        x, y = struct.unpack_from("<ff", code, pos + 1)
        if op == 126:
            polylines.append([(x, y)])
        elif not polylines:
            return None  # a line from nowhere
        else:
            polylines[-1].append((x, y))
        pos += 9
    return polylines


def transform(strokes, shifted=True):
    drawn = [p for s in strokes if len(s) > 1 for p in s]
    shift = min(x for x, _ in drawn) * SCALE if drawn and shifted else 0.0
    return [[(x * SCALE - shift, (9 - y) * SCALE) for x, y in s] for s in strokes]


def extent(polylines):
    xs = [x for p in polylines if len(p) > 1 for x, _ in p]
    return (max(xs) - min(xs)) if xs else 0.0


def same_polylines(got, want):
    if len(got) != len(want):
        return "%d polylines, expected %d" % (len(got), len(want))
    for n, (g, w) in enumerate(zip(got, want)):
        if len(g) != len(w):
            return "polyline %d has %d points, expected %d" % (n + 1, len(g), len(w))
        for (gx, gy), (wx, wy) in zip(g, w):
            if abs(gx - wx) > TOL or abs(gy - wy) > TOL:
                return "polyline %d: point (%.5f, %.5f), expected (%.5f, %.5f)" % (n + 1, gx, gy, wx, wy)
    return None


def check(jhf_text, data):
    failures = []
    if len(data) < HEADER:
        return ["file of %d bytes is shorter than the header" % len(data)]
    if data[0] != 7 or data[1:8] != b"Mar-vek":
        failures.append("maker tag is not Mar-vek")
    if abs(real48(data[8:14]) - 180900000.0) > 1.0:
        failures.append("value at byte 8 is %r" % real48(data[8:14]))
    if abs(real48(data[1655:1661]) * 180900000.0 - 1.0) > 1e-9:
        failures.append("value at byte 1655 is not the reciprocal")
    if data[14] != 1:
        failures.append("byte 14 is %d" % data[14])
    if not 1 <= data[15] <= 32:
        failures.append("font name length %d" % data[15])
    starts = [struct.unpack_from("<i", data, 48 + 6 * (c - 32))[0] for c in range(32, 257)]
    widths = [struct.unpack_from("<H", data, 52 + 6 * (c - 32))[0] for c in range(32, 257)]
    size = len(data) - HEADER
    if starts[0] != 0 or starts[-1] != size or any(a > b for a, b in zip(starts, starts[1:])):
        return failures + ["glyph starts do not rise from 0 to the glyph code size %d" % size]

    def glyph(c):
        return decode_glyph(data[HEADER + starts[c - 32]:HEADER + starts[c - 31]])

    def width(c):
        return widths[c - 32]

    jhf = parse_jhf(jhf_text)
    if len(jhf) < 95:
        return failures + ["the .jhf holds %d glyphs" % len(jhf)]
    for c in range(32, 127):
        want = transform(jhf[c - 32])
        got = glyph(c)
        if got is None:
            failures.append("code %d: glyph code is not moves and lines" % c)
            continue
        if not [s for s in want if len(s) > 1]:
            if got or width(c) != (300 if c == 32 else 0):
                failures.append("code %d: blank glyph with code or width %d" % (c, width(c)))
            continue
        problem = same_polylines(got, want)
        if problem:
            failures.append("code %d: %s" % (c, problem))
        if abs(width(c) - 100.0 * extent(want)) > 0.5 + 1e-3:
            failures.append("code %d: width %d, extent %.5f" % (c, width(c), extent(want)))
    for c, letter in UMLAUTS.items():
        got, base = glyph(c), glyph(ord(letter))
        if got is None or base is None or len(got) != len(base) + 2 or same_polylines(got[: len(base)], base):
            failures.append("code %d: not the polylines of %s and two strokes" % (c, letter))
            continue
        top = max(y for p in base for _, y in p)
        for stroke in got[len(base):]:
            if len(stroke) != 2 or min(y for _, y in stroke) <= top:
                failures.append("code %d: a dot stroke is not above the letter" % c)
        if abs(width(c) - 100.0 * extent(got)) > 0.5 + 1e-3:
            failures.append("code %d: width %d, extent %.5f" % (c, width(c), extent(got)))
    return failures


def read_lz1(data):
    """Polylines per code of an ".LZ1" character set; raises ValueError when malformed."""
    if len(data) < 4:
        raise ValueError("LZ1 file shorter than its count")
    (count,) = struct.unpack_from("<i", data, 0)
    if not 0 <= count <= 256 or len(data) < 4 + 20 * count:
        raise ValueError("LZ1 entry count %d does not fit the file" % count)
    records_at = 4 + 20 * count
    glyphs = {}
    for e in range(count):
        code, first, n = struct.unpack_from("<H2xi4xi4x", data, 4 + 20 * e)
        if first < 1 or n < 0 or records_at + 13 * (first - 1 + n) > len(data):
            raise ValueError("LZ1 entry %d: records %d+%d outside the file" % (e, first, n))
        polylines = []
        for k in range(n):
            kind, x, y, _ = struct.unpack_from("<Bfff", data, records_at + 13 * (first - 1 + k))
            if kind == 11 or (kind == 10 and not polylines):
                polylines.append([(x, y)])
            elif kind == 10:
                polylines[-1].append((x, y))
            else:
                raise ValueError("LZ1 code %d: record type %d" % (code, kind))
        glyphs.setdefault(code, polylines)
    return glyphs


def check_lz1(jhf_text, data):
    failures = []
    glyphs = read_lz1(data)
    jhf = parse_jhf(jhf_text)
    for c in range(32, 127):
        want = transform(jhf[c - 32], shifted=False)
        if not want:
            if glyphs.get(c):
                failures.append("LZ1 code %d: records for a glyph without strokes" % c)
            continue
        problem = same_polylines(glyphs.get(c, []), want)
        if problem:
            failures.append("LZ1 code %d: %s" % (c, problem))
    for c, letter in UMLAUTS.items():
        got, base = glyphs.get(c, []), glyphs.get(ord(letter), [])
        if len(got) != len(base) + 2 or same_polylines(got[: len(base)], base):
            failures.append("LZ1 code %d: not the polylines of %s and two strokes" % (c, letter))
    return failures


def main(argv):
    if len(argv) not in (3, 4):
        print("usage: check_hershey.py FONT.jhf FONT.HZE [FONT.LZ1]")
        return 2
    try:
        with open(argv[1], encoding="ascii") as f:
            jhf_text = f.read()
        with open(argv[2], "rb") as f:
            data = f.read()
        failures = check(jhf_text, data)
        if len(argv) == 4:
            with open(argv[3], "rb") as f:
                failures += check_lz1(jhf_text, f.read())
    except (OSError, ValueError) as error:
        print(error)
        return 2
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
