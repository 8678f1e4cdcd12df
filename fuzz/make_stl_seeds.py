#!/usr/bin/env python3
"""Writes the seeds of the STL target into fuzz/corpus/stl: an ASCII model
(with a blank second line in one copy), binary models whose header starts
with "solid", whose count lies beyond the file, with trailing bytes and with
a NaN vertex, and an ASCII model without facets."""
import os
import struct
import sys

from seed_files import corpus_folder, write_seeds

OUT = corpus_folder("stl")
A = (0, 0, 1, 10, 0, 2, 0, 20, 3)
B = (-5, 2, -4, 3, 7, 0.5, 1, -1, 8)


def binary(header, count, facets):
    data = header.ljust(80, b"\0")[:80] + struct.pack("<I", count)
    for f in facets:
        data += struct.pack("<3f", 0, 0, 1) + struct.pack("<9f", *f) + b"\0\0"
    return data


def facet(f):
    return ("facet normal 0 0 1\n outer loop\n  vertex %g %g %g\n  vertex %g %g %g\n  vertex %g %g %g\n"
            " endloop\nendfacet\n" % f).encode()


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "ascii.stl": b"solid teil\n" + facet(A) + facet(B) + b"endsolid teil\n",
        "ascii_blank_line.stl": b"solid teil\r\n\r\n" + facet(A) + b"endsolid\r\n",
        "ascii_empty.stl": b"solid leer\nendsolid leer\n",
        "binary_solid_header.stl": binary(b"solid x\nfacet normal 0 0 1\n", 2, [A, B]),
        "binary_count_beyond.stl": binary(b"short", 9, [A, B]),
        "binary_trailing.stl": binary(b"trail", 1, [A, B]) + b"xyz",
        "binary_nan.stl": binary(b"nan", 2, [A, (0, 0, 0, float("nan"), 1, 1, 2, 2, 2)]),
    }
    write_seeds(OUT, seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
