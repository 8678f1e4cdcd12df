#!/usr/bin/env python3
"""Writes the seeds of the masonry and woven grid target into
fuzz/corpus/pattern_textures: a kind byte (0 masonry, 1 grid), the
property store, the vector store and the profile curve "PROJECT\\P.PLI"
(each two bytes of length and its bytes). Hostile lines (stones of 0, a
profile that is not there, angles beyond a turn, modes beyond a byte, a gap
wider than the spacing), open and far contours."""
import os
import struct

from seed_files import corpus_folder, write_seeds

OUT = corpus_folder("pattern_textures")


def rec(t, x, y, z=0.0):
    return struct.pack("<Bfff", t, x, y, z)


def rect(x1, y1, x2, y2, z=-1001.0):
    return rec(11, x1, y1, z) + rec(10, x2, y1) + rec(10, x2, y2) + rec(10, x1, y2) + rec(10, x1, y1)


def part(data):
    return struct.pack("<H", len(data)) + data


def store(line):
    return b"#000001\r\n" + line + b"\r\n"


PROFILE = struct.pack("<Bff", 11, 0, 1) + struct.pack("<Bff", 10, 1, 0)


def seed(kind, line, contours, profile=PROFILE):
    return bytes([kind]) + part(store(line)) + part(contours) + part(profile)


def main():
    os.makedirs(OUT, exist_ok=True)
    box = rect(3, 3, 25, 15)
    line = rec(11, 2, 10) + rec(10, 27, 10) + rec(12, 27, 3, 1.5)
    seeds = {
        "masonry_default.bin": seed(0, b'RMAUER "#Rad004.000" 5 2 0 0 0 5', box),
        "masonry_turned_file.bin": seed(0, b'RMAUER "P.PLI" 3 1 33 0.5 1 4', box),
        "masonry_zero_stones.bin": seed(0, b'RMAUER "#Rad002.000" 0 0 1e30 -5 300 999', box),
        "masonry_old_standard.bin": seed(0, b'RMAUER "Standard.LG1" 4 2 -720 0 1 1', box),
        "masonry_open.bin": seed(0, b'RMAUER "#Rad004.000" 5 2 0 0 0 5', line),
        "masonry_far.bin": seed(0, b'RMAUER "#Rad004.000" 0.1 0.1 0 0 0 5', rect(-1e7, -1e7, 1e7, 1e7)),
        "masonry_no_profile.bin": seed(0, b'RMAUER "NONE.PLI" 5 2 0 0 0 5', box, b""),
        "grid_default.bin": seed(1, b'GITTER "#Rad003.000" 5 0 2 2 0 2 0 4', box),
        "grid_wide_gap.bin": seed(1, b'GITTER "P.PLI" 3 45 1 40 1 0 1 4', box),
        "grid_hostile.bin": seed(1, b'GITTER "" -5 nan 1e38 -3 256 1e30 9 300', box),
        "grid_flat_profile.bin": seed(1, b'GITTER "P.PLI" 4 0 1 1 1 0 0 1', box, struct.pack("<Bff", 11, 0, 0)),
    }
    write_seeds(OUT, seeds)


if __name__ == "__main__":
    main()
