#!/usr/bin/python3
"""Reads a PCX picture with netpbm's pcxtoppm and writes it as a PBM (black
pixels 1): the outside reader of the raster's PCX export.
Usage: pcx_to_pbm.py IN.pcx OUT.pbm
"""
import subprocess
import sys

ppm = subprocess.run(["pcxtoppm", sys.argv[1]], capture_output=True, check=True).stdout
fields, i = [], 0
while len(fields) < 4:
    while ppm[i:i + 1].isspace():
        i += 1
    j = i
    while not ppm[j:j + 1].isspace():
        j += 1
    fields.append(ppm[i:j])
    i = j
i += 1
assert fields[0] == b"P6" and fields[3] == b"255"
w, h = int(fields[1]), int(fields[2])
out = bytearray(f"P4\n{w} {h}\n".encode())
for y in range(h):
    for x0 in range(0, w, 8):
        v = 0
        for j in range(8):
            x = x0 + j
            if x < w:
                r, g, b = ppm[i + 3 * (y * w + x):i + 3 * (y * w + x) + 3]
                if r + g + b < 384:
                    v |= 0x80 >> j
        out.append(v)
open(sys.argv[2], "wb").write(bytes(out))
