#!/usr/bin/python3
"""Reads a PCX picture with netpbm's pcxtoppm and writes it as a PBM (black
pixels 1): the outside reader of the raster's PCX export.
Usage: pcx_to_pbm.py IN.pcx OUT.pbm
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from netpbm_head import head_fields  # noqa: E402

ppm = subprocess.run(["pcxtoppm", sys.argv[1]], capture_output=True, check=True).stdout
fields, i = head_fields(ppm, 4)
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
