#!/usr/bin/env python3
"""Writes the seeds of the photo milling paths target into
fuzz/corpus/photo_paths: parameter block 27 (296 bytes) followed by a
relief file; every method over small grey reliefs (numpy), and hostile
settings and headers: flank angle 0, a cell factor that rounds to 0, a
flat relief, steps of 0 and 1e30, a float relief, rows past the file's end."""
import os
import struct

import numpy as np

from seed_files import corpus_folder, write_seeds

OUT = corpus_folder("photo_paths")


def settings(method, tip=0.5, angle=45.0, q=4.0, percent=0.0, offset=0.25, depth=0.5, white=10):
    b = struct.pack("<fffhfffh", tip, angle, q, method, percent, offset, depth, white)
    b += bytes(256) + struct.pack("<ff", 50.0, 40.0) + b"NN" + struct.pack("<h", 0)
    assert len(b) == 296
    return b


def relief(cells, lowest=0, highest=255, step=1.0, rows=None, fmt=0, step_y=None):
    r, c = cells.shape
    h = struct.pack("<BBHHhhffffffff", 2, fmt, r if rows is None else rows, c, lowest, highest, step,
                    step if step_y is None else step_y, 0.01, 0, 0, 0, lowest * 0.01, highest * 0.01)
    return h + bytes(128 - len(h)) + cells.astype("<i2").tobytes()


def grey(rows, cols, seed):
    rng = np.random.default_rng(seed)
    return rng.integers(0, 256, size=(rows, cols))


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    for method in range(1, 8):
        seeds[f"method_{method}.bin"] = settings(method) + relief(grey(12, 14, method))
    seeds["dots_white_limit.bin"] = settings(6, white=200) + relief(grey(15, 15, 9))
    seeds["flank_angle_zero.bin"] = settings(5, angle=0.0) + relief(grey(8, 8, 1))
    seeds["cell_factor_zero.bin"] = settings(3, q=0.3) + relief(grey(8, 8, 2))
    seeds["flat.bin"] = settings(3) + relief(np.full((8, 8), 50), 50, 50)
    seeds["step_zero.bin"] = settings(3) + relief(grey(8, 8, 3), step=0.0)
    seeds["step_huge.bin"] = settings(7, tip=0.01, depth=0.0) + relief(grey(8, 8, 4), step_y=1e30)
    seeds["float_relief.bin"] = settings(3) + relief(grey(8, 8, 5), fmt=10)
    seeds["rows_past_end.bin"] = settings(2) + relief(grey(6, 10, 6), rows=4000)
    seeds["range_upside_down.bin"] = settings(4) + relief(grey(9, 9, 7), 255, 0)
    write_seeds(OUT, seeds)


if __name__ == "__main__":
    main()
