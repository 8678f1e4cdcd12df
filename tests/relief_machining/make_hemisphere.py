#!/usr/bin/python3
"""A stand-in converter: called with the file to convert, it writes
"KUGEL.STL" beside it, a hemisphere of radius 20 about the origin (z >= 0)
made with numpy and turned into ASCII STL by admesh -a."""
import os
import struct
import subprocess
import sys

import numpy as np


def main():
    folder = os.path.dirname(os.path.abspath(sys.argv[1]))
    r, rings, sectors = 20.0, 24, 48
    phi = np.linspace(0, np.pi / 2, rings + 1)      # from the pole down to the rim
    theta = np.linspace(0, 2 * np.pi, sectors + 1)
    pts = np.stack([np.outer(np.sin(phi), np.cos(theta)), np.outer(np.sin(phi), np.sin(theta)),
                    np.outer(np.cos(phi), np.ones_like(theta))], axis=-1) * r
    facets = []
    for i in range(rings):
        for j in range(sectors):
            a, b, c, d = pts[i, j], pts[i + 1, j], pts[i + 1, j + 1], pts[i, j + 1]
            if i > 0:
                facets.append((a, b, d))
            facets.append((b, c, d))
    binary = os.path.join(folder, "kugel_bin.stl")
    with open(binary, "wb") as f:
        f.write(b"hemisphere".ljust(80, b"\0") + struct.pack("<I", len(facets)))
        for t in facets:
            f.write(struct.pack("<3f", 0, 0, 0) + b"".join(struct.pack("<3f", *p) for p in t) + b"\0\0")
    ascii_name = os.path.join(folder, "kugel_ascii.stl")
    subprocess.run(["/usr/bin/admesh", "-a", ascii_name, binary], check=True, stdout=subprocess.DEVNULL)
    os.remove(binary)
    os.rename(ascii_name, os.path.join(folder, "KUGEL.STL"))
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
