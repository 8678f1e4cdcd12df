#!/usr/bin/env python3
"""Writes the seeds of the DXF face target into fuzz/corpus/dxf_faces: faces
with handles, layers and group 70, a three-corner face, a face cut before its
group 33, a bad corner value and a comment; one with CR LF line ends."""
import os
import sys

from seed_files import corpus_folder, write_seeds

OUT = corpus_folder("dxf_faces")


def face(x, y, z, extra=""):
    return ("0\n3DFACE\n5\n2E\n8\nFlaeche\n%s10\n%g\n20\n%g\n30\n%g\n11\n%g\n21\n%g\n31\n%g\n12\n%g\n22\n%g\n32\n%g\n"
            "13\n%g\n23\n%g\n33\n%g\n70\n0\n" % (extra, x, y, z, x + 6, y, z + 1, x + 6, y + 5, z + 2, x, y + 5, z + 1))


def dxf(body, end=True):
    text = "999\nseed\n0\nSECTION\n2\nENTITIES\n" + body
    if end:
        text += "0\nENDSEC\n0\nEOF\n"
    return text.encode()


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "faces.dxf": dxf(face(1, 2, 0.5) + face(7, 2, 1) + "999\nKommentar\n"),
        "triangle.dxf": dxf("0\n3DFACE\n10\n0\n20\n0\n30\n1\n11\n8\n21\n4\n31\n1\n12\n0\n22\n8\n32\n1\n"
                            "13\n0\n23\n8\n33\n1\n"),
        "cut.dxf": dxf(face(2, 2, 2) + "0\n3DFACE\n10\n3\n20\n", end=False),
        "bad_corner.dxf": dxf(face(2, 2, 2, "10\nabc\n") + face(9, 9, 3)),
        "crlf.dxf": dxf(face(0, 0, 3)).replace(b"\n", b"\r\n"),
    }
    write_seeds(OUT, seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
