#!/usr/bin/python3
"""Writes the TIFF fixtures of the TIFF reader's tests into a folder.

For each case NAME: NAME.tif written by Pillow, NAME_be.tif its big-endian
copy made by tiffcp -B (libtiff-tools), and NAME.pbm as tifftopnm (netpbm)
reads NAME.tif. Usage: make_tiff_fixtures.py FOLDER
"""
import random
import subprocess
import sys
from pathlib import Path

from PIL import Image, TiffImagePlugin


def picture(width, height, seed):
    """A 1-bit picture with runs of all lengths, lines and a frame."""
    rng = random.Random(seed)
    img = Image.new("1", (width, height), 1)
    px = img.load()
    for y in range(height):
        x = 0
        black = (y % 3) == 0
        while x < width:
            run = rng.choice([1, 2, 3, 7, 8, 9, 63, 64, 65, 200, 1800, 2600])
            for i in range(x, min(width, x + run)):
                px[i, y] = 0 if black else 1
            x += run
            black = not black
    for x in range(width):
        px[x, 0] = 0
    return img


CASES = [
    # name, width, height, compression, photometric inverted (mode "1" with min-is-white)
    ("none", 1001, 10, None),
    ("packbits", 1001, 10, "packbits"),
    ("ccitt", 1001, 10, "tiff_ccitt"),
    ("ccitt_wide", 3000, 40, "tiff_ccitt"),
    ("none_small", 17, 5, None),
]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for i, (name, w, h, compression) in enumerate(CASES):
        img = picture(w, h, i)
        tif = out / f"{name}.tif"
        if compression:
            img.save(tif, compression=compression)
        else:
            img.save(tif)
        subprocess.run(["tiffcp", "-B", str(tif), str(out / f"{name}_be.tif")], check=True)
        with open(out / f"{name}.pbm", "wb") as f:
            subprocess.run(["tifftopnm", str(tif)], stdout=f, stderr=subprocess.DEVNULL, check=True)
    # Photometric 1 (black is zero, Pillow's own for mode "1") and 0 (white
    # is zero, asked through the tag) of the same picture.
    img = picture(64, 8, 99)
    white_is_zero = TiffImagePlugin.ImageFileDirectory_v2()
    white_is_zero[262] = 0
    img.save(out / "photo1.tif")
    img.save(out / "photo0.tif", tiffinfo=white_is_zero)
    img.save(out / "photo0_ccitt.tif", tiffinfo=white_is_zero, compression="tiff_ccitt")
    for name in ("photo1", "photo0", "photo0_ccitt"):
        with open(out / f"{name}.pbm", "wb") as f:
            subprocess.run(["tifftopnm", str(out / f"{name}.tif")], stdout=f, stderr=subprocess.DEVNULL, check=True)
    # Rows of several strips, each stored at its own place (tiffcp -r 3).
    subprocess.run(["tiffcp", "-r", "3", "-c", "packbits", str(out / "none.tif"), str(out / "strips.tif")], check=True)
    with open(out / "strips.pbm", "wb") as f:
        subprocess.run(["tifftopnm", str(out / "strips.tif")], stdout=f, stderr=subprocess.DEVNULL, check=True)
    # The compressions not read: T.4 two-dimensional (3), T.6 (4), LZW (5).
    for comp, name in (("group3", "g3"), ("group4", "g4"), ("tiff_lzw", "lzw")):
        img.save(out / f"{name}.tif", compression=comp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
