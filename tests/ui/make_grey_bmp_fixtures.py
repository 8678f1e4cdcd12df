#!/usr/bin/python3
"""Writes the 8-bit BMP fixtures of the grey picture reader into a folder.

pil_grey.bmp     7 x 4 grey picture written by Pillow: pixel (x, y) = 40 x + 60 y,
                 the bottom right 255 (rows padded to 8 bytes)
pil_rgb.bmp      the same as 24 bits per pixel (a head the reader refuses)
pil_wide.bmp     8191 x 2 grey (the widest accepted), pil_wider.bmp 8192 x 2
netpbm_ramp.bmp  pgmramp -tb 5 6 through ppmtobmp -bpp 8 (netpbm): six rows
                 whose indices run 0 at the top to 5 at the bottom
Usage: make_grey_bmp_fixtures.py FOLDER
"""
import subprocess
import sys
from pathlib import Path

from PIL import Image


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    grey = Image.new("L", (7, 4))
    for y in range(4):
        for x in range(7):
            grey.putpixel((x, y), min(255, 40 * x + 60 * y))
    grey.putpixel((6, 3), 255)
    grey.save(out / "pil_grey.bmp")
    grey.convert("RGB").save(out / "pil_rgb.bmp")
    Image.new("L", (8191, 2), 100).save(out / "pil_wide.bmp")
    Image.new("L", (8192, 2), 100).save(out / "pil_wider.bmp")
    ramp = subprocess.run(["pgmramp", "-tb", "5", "6"], check=True, capture_output=True).stdout
    bmp = subprocess.run(["ppmtobmp", "-bpp", "8"], input=ramp, check=True, capture_output=True).stdout
    (out / "netpbm_ramp.bmp").write_bytes(bmp)


if __name__ == "__main__":
    main()
