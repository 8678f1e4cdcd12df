#!/usr/bin/python3
"""Writes the picture fixtures of the raster import tests into a folder.

src.pbm is a 1-bit picture 1001 x 23 (runs of many lengths, a frame); from
it netpbm writes pcx.pcx (ppmtopcx -packed), bmp.bmp (ppmtobmp -bpp 1,
palette entry 0 black), none.tif, packbits.tif, g3.tif and g4.tif
(pamtotiff), and Pillow ccitt.tif (compression tiff_ccitt, TIFF
compression 2). bmp_white.bmp is bmp.bmp with the two palette entries
swapped and the pixel bits inverted (the same picture, entry 0 white);
bmp_topdown.bmp is bmp.bmp stored top-down (a negative height).
Usage: make_raster_fixtures.py FOLDER
"""
import random
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image

W, H = 1001, 23


def source(folder):
    rng = random.Random(7)
    rows = []
    for y in range(H):
        row = [0] * W
        x, ink = 0, y % 2 == 0
        while x < W:
            run = rng.choice([1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200])
            for i in range(x, min(W, x + run)):
                row[i] = 1 if ink else 0
            x += run
            ink = not ink
        row[0] = row[W - 1] = 1
        rows.append(row)
    data = bytearray(f"P4\n{W} {H}\n".encode())
    for row in rows:
        for i in range(0, W, 8):
            v = 0
            for j in range(8):
                if i + j < W and row[i + j]:
                    v |= 0x80 >> j
            data.append(v)
    (folder / "src.pbm").write_bytes(bytes(data))
    return rows


def run(args, out):
    with open(out, "wb") as f:
        subprocess.run(args, stdout=f, stderr=subprocess.DEVNULL, check=True)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    rows = source(folder)
    src = str(folder / "src.pbm")
    run(["ppmtopcx", "-packed", src], folder / "pcx.pcx")
    run(["ppmtobmp", "-bpp", "1", src], folder / "bmp.bmp")
    for name, option in (("none", "-none"), ("packbits", "-packbits"), ("g3", "-g3"), ("g4", "-g4")):
        run(["pamtotiff", option, src], folder / f"{name}.tif")
    img = Image.new("1", (W, H), 1)
    px = img.load()
    for y, row in enumerate(rows):
        for x, v in enumerate(row):
            px[x, y] = 0 if v else 1
    img.save(folder / "ccitt.tif", compression="tiff_ccitt")

    bmp = bytearray((folder / "bmp.bmp").read_bytes())
    offset, info = struct.unpack_from("<II", bmp, 10)
    palette = 14 + info
    stored = (W + 31) // 32 * 4
    white = bytearray(bmp)
    white[palette:palette + 4], white[palette + 4:palette + 8] = bmp[palette + 4:palette + 8], bmp[palette:palette + 4]
    for i in range(offset, offset + stored * H):
        white[i] ^= 0xFF
    (folder / "bmp_white.bmp").write_bytes(bytes(white))
    top = bytearray(bmp)
    struct.pack_into("<i", top, 22, -H)
    for r in range(H):
        top[offset + r * stored:offset + (r + 1) * stored] = bmp[offset + (H - 1 - r) * stored:offset + (H - r) * stored]
    (folder / "bmp_topdown.bmp").write_bytes(bytes(top))


main()
