#!/usr/bin/python3
"""Reference of the raster thinning and thickening: scipy.ndimage
binary_erosion and binary_dilation with a 3 x 3 structure of a PBM picture.
Usage: scipy_morphology.py IN.pbm ERODED.pbm DILATED.pbm
"""
import os
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from netpbm_head import head_fields  # noqa: E402


def read_pbm(path):
    data = open(path, "rb").read()
    fields, i = head_fields(data, 3)
    w, h = int(fields[1]), int(fields[2])
    rows = np.frombuffer(data[i:i + (w + 7) // 8 * h], dtype=np.uint8).reshape(h, (w + 7) // 8)
    return np.unpackbits(rows, axis=1)[:, :w].astype(bool)


def write_pbm(path, img):
    h, w = img.shape
    with open(path, "wb") as f:
        f.write(f"P4\n{w} {h}\n".encode())
        f.write(np.packbits(img.astype(np.uint8), axis=1).tobytes())


img = read_pbm(sys.argv[1])
square = np.ones((3, 3), dtype=bool)
write_pbm(sys.argv[2], ndimage.binary_erosion(img, structure=square))
write_pbm(sys.argv[3], ndimage.binary_dilation(img, structure=square))
