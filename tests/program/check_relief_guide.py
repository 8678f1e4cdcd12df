#!/usr/bin/python3
"""Checks of the relief work guide's sessions, read with numpy.

  check_relief_guide.py picture OUT
      writes OUT: an 8-bit grey BMP of 48 x 40 pixels (2835 pixels a
      metre), a sloping ramp with a round hill.
  check_relief_guide.py tools PAR OFFSET EXPECTED
      the tool table at OFFSET of the parameter file starts with the
      140-byte tool records of EXPECTED, byte for byte.
  check_relief_guide.py empty PAR OFFSET FIRST
      the tools from place FIRST to 199 are empty tools (no name, plunge 0,
      clearance 0.5, tip, angle and ball 0, shank 2, feeds 2 and 1).
  check_relief_guide.py start PAR OFFSET
      the relief milling block (87 bytes) at OFFSET holds the guide's start
      values, its roughing and intermediate tools below 0.

Exit 0 when all holds, 1 with a line per failure.
"""
import struct
import sys

import numpy as np

TOOL = 140


def picture(out):
    w, h = 48, 40
    y, x = np.mgrid[0:h, 0:w]
    grey = np.clip(x * 2 + 40 + 150 * np.exp(-((x - 30) ** 2 + (y - 18) ** 2) / 60.0), 0, 255).astype(np.uint8)
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + 1024 + w * h, 0, 0, 14 + 40 + 1024)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, w * h, 2835, 2835, 256, 0)
    palette = b"".join(bytes([g, g, g, 0]) for g in range(256))
    rows = b"".join(grey[r].tobytes() for r in range(h - 1, -1, -1))  # bottom row first, 48 bytes need no padding
    open(out, "wb").write(header + info + palette + rows)
    return []


def tools(par, offset, expected):
    want = open(expected, "rb").read()
    got = open(par, "rb").read()[int(offset):int(offset) + len(want)]
    fails = []
    for i in range(len(want) // TOOL):
        a, b = got[i * TOOL:(i + 1) * TOOL], want[i * TOOL:(i + 1) * TOOL]
        if a != b:
            name = a[2:2 + a[1]].decode("latin-1") if a[1] <= 40 else "?"
            fails.append("slot %d holds %r, not the expected tool" % (i, name))
    return fails


def empty(par, offset, first):
    raw = open(par, "rb").read()[int(offset):int(offset) + 200 * TOOL]
    fails = []
    for i in range(int(first), 200):
        t = raw[i * TOOL:(i + 1) * TOOL]
        values = struct.unpack_from("<10f", t, 42)
        want = (0.0, 0.5, 0.0, 0.0, 0.0, 2.0, 2.0, 1.0, 0.0, 0.0)
        if t[1] != 0 or values != want:
            fails.append("slot %d is not empty: %r %r" % (i, t[1], values))
    return fails


def start(par, offset):
    b = open(par, "rb").read()[int(offset):int(offset) + 87]
    i16 = lambda at: struct.unpack_from("<h", b, at)[0]
    f32 = lambda at: struct.unpack_from("<f", b, at)[0]
    want = [
        ("tool 0", i16(0) < 0, True), ("tool 29", i16(29) < 0, True), ("byte 27", b[27], 0), ("byte 56", b[56], 1),
        ("tool 58", i16(58), 8), ("byte 60", b[60], 2), ("byte 61", chr(b[61]), "H"), ("byte 62", chr(b[62]), "A"),
        ("word 63", i16(63), 50), ("word 65", i16(65), 100), ("word 67", i16(67), 1), ("byte 69", chr(b[69]), "J"),
        ("byte 70", chr(b[70]), "N"), ("byte 71", chr(b[71]), "J"), ("long 72", struct.unpack_from("<i", b, 72)[0], 0),
        ("float 76", f32(76), 5.0), ("byte 80", chr(b[80]), "N"), ("float 81", f32(81), 0.5), ("byte 85", b[85], 0),
        ("byte 86", b[86], 1),
    ]
    return ["%s is %r, expected %r" % (what, got, exp) for what, got, exp in want if got != exp]


def main(argv):
    checks = {"picture": picture, "tools": tools, "empty": empty, "start": start}
    if len(argv) < 2 or argv[1] not in checks:
        print(__doc__)
        return 2
    fails = checks[argv[1]](*argv[2:])
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
