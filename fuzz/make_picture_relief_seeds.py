#!/usr/bin/env python3
"""Writes the seeds of the picture-to-relief target into
fuzz/corpus/picture_reliefs: PCX files of 1 (two planes), 4 and 8 bits
(raw and run-length), 8-bit BMPs (one of 10 pixels a row), JPEG heads with
and without JFIF density, and one PCX made by netpbm's ppmtopcx."""
import os
import struct
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "picture_reliefs")


def pcx(width, height, bits, planes, bpl, body, encoding=1):
    head = struct.pack("<BBBBHHHHHH", 10, 5, encoding, bits, 0, 0, width - 1, height - 1, 300, 300)
    head += bytes(48) + bytes([0, planes]) + struct.pack("<HH", bpl, 1)
    return head + bytes(128 - len(head) - 0)[: 128 - len(head)] + body


def bmp8(width, rows):
    row_bytes = (width + 3) // 4 * 4
    data = b"".join(bytes(r) + bytes(row_bytes - width) for r in reversed(rows))
    head = b"BM" + struct.pack("<IHHI", 1078 + len(data), 0, 0, 1078)
    head += struct.pack("<IiiHHIIiiII", 40, width, len(rows), 1, 8, 0, len(data), 2000, 2000, 256, 0)
    palette = b"".join(bytes([i, i, i, 0]) for i in range(256))
    return head + palette + data


def jpeg_head(density):
    app0 = b"JFIF\x00\x01\x01\x01" + struct.pack(">HH", density, density) + b"\x00\x00"
    return b"\xff\xd8\xff\xe0" + struct.pack(">H", len(app0) + 2) + app0 + b"\xff\xda\x00\x02\xff\xd9"


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "mono_two_planes.pcx": pcx(13, 2, 1, 2, 2, b"\xc1\xa0\xc1\x01" * 4),
        "four_bits.pcx": pcx(3, 2, 4, 1, 2, b"\x12\x34\xc1\xf0\xc1\x00"),
        "eight_bits_raw.pcx": pcx(3, 2, 8, 1, 3, b"\xc8\x07\x09\x01\x02\x03", encoding=0),
        "eight_bits_runs.pcx": pcx(5, 3, 8, 1, 6, b"\xc5\x09\x00" * 3),
        "run_past_line.pcx": pcx(3, 3, 8, 1, 3, b"\x01\x02\x03\xc4\x07"),
        "bmp_ten_wide.bmp": bmp8(10, [list(range(10)), list(range(90, -10, -10))]),
        "bmp_one.bmp": bmp8(1, [[200]]),
        "jfif_300.jpg": jpeg_head(300),
        "jfif_0.jpg": jpeg_head(0),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    ppm = b"P6\n4 3\n255\n" + bytes((i * 29) % 256 for i in range(36))
    made = subprocess.run(["ppmtopcx", "-8bit"], input=ppm, capture_output=True)
    if made.returncode == 0:
        with open(os.path.join(OUT, "netpbm_8bit.pcx"), "wb") as f:
            f.write(made.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
