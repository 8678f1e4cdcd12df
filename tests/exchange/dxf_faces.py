#!/usr/bin/python3
"""Writes DXF files of 3DFACE entities with ezdxf (handles, layers and the
invisible-edge flags, group 70, as CAD programs write them) and prints each
face ezdxf reads back, one line "F x1 y1 z1 ... x4 y4 z4".

    dxf_faces.py VERSION FILE.dxf      VERSION R12 or R2000
"""
import sys

import ezdxf

FACES = [
    [(0, 0, 1), (10, 0, 2), (10, 8, 3), (0, 8, 2)],
    [(10, 0, 2), (20, 0, 2.5), (20, 8, 4), (10, 8, 3)],
    [(0, 8, 2), (10, 8, 3), (5, 16, 6), (5, 16, 6)],  # three corners
]


def main():
    version, name = sys.argv[1], sys.argv[2]
    doc = ezdxf.new(version)
    doc.layers.add("Flaeche")
    msp = doc.modelspace()
    for i, face in enumerate(FACES):
        msp.add_3dface(face, dxfattribs={"layer": "Flaeche", "invisible": i % 4})
    doc.saveas(name)
    for e in ezdxf.readfile(name).modelspace().query("3DFACE"):
        print("F " + " ".join("%g %g %g" % tuple(v) for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
