#!/usr/bin/python3
"""A stand-in for an outside surface converter: whatever file it is given,
it writes "KUGEL.STL" beside itself, a hemisphere of radius 20 about (20, 20,
0) as an ASCII STL (made by admesh -a from a binary one), and leaves the
binary as "KUGEL.STL.bin"."""
import os
import struct
import subprocess

import numpy as np

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "KUGEL.STL")
R, cx, cy = 20.0, 20.0, 20.0
nl, nm = 40, 80
tri = []
th = np.linspace(0, np.pi / 2, nl + 1)  # from the pole down to the equator
ph = np.linspace(0, 2 * np.pi, nm + 1)
def p(i, j):
    return (cx + R * np.sin(th[i]) * np.cos(ph[j]), cy + R * np.sin(th[i]) * np.sin(ph[j]), R * np.cos(th[i]))
for i in range(nl):
    for j in range(nm):
        a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
        if i > 0:
            tri.append((a, b, d))
        tri.append((b, c, d))
data = bytearray(80) + struct.pack("<I", len(tri))
for t in tri:
    data += struct.pack("<3f", 0, 0, 0)
    for v in t:
        data += struct.pack("<3f", *v)
    data += b"\0\0"
open(out + ".bin", "wb").write(data)
raise SystemExit(subprocess.run(["admesh", "-a", out, out + ".bin"], capture_output=True).returncode)
