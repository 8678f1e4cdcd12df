#!/usr/bin/python3
"""Writes a DXF drawing with ezdxf and prints what ezdxf reads back from it.

    dxf_cases.py CASE FILE.dxf

Every primitive of the model space is printed on its own line, blocks
expanded and polylines split by ezdxf itself (virtual entities):
    L x1 y1 z1 x2 y2 z2      a line
    C cx cy r                a circle
    A cx cy r start end      an arc, degrees counter-clockwise
    E cx cy rx ry start end  an axis-parallel ellipse, parameter degrees
    P x y z                  a point
    T x y ax ay height rotation width oblique halign valign style text-hex
"""
import math
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment


def geometry(doc):
    doc.layers.add("Kontur", color=1)
    doc.layers.add("Bohrungen", color=2)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Kontur"})
    msp.add_line((10, 5), (20, 5), dxfattribs={"layer": "Kontur"})
    msp.add_line((1.25, 2.5, 3), (4, 5.5, -6), dxfattribs={"layer": "Kontur"})
    msp.add_arc((5, 5), 3, 30, 120, dxfattribs={"layer": "Bohrungen"})
    msp.add_arc((-5, 2), 2.5, 300, 45)
    msp.add_circle((20, 10), 4, dxfattribs={"layer": "Bohrungen"})
    msp.add_polyline2d([(0, 0, 1), (10, 0, 0), (10, 10, 0), (0, 10, -0.5)], format="xyb", close=True,
                       dxfattribs={"layer": "Kontur"})
    msp.add_polyline2d([(30, 0), (40, 0, 1), (50, 0)], format="xyb")
    msp.add_point((7, 8, 9))
    msp.add_solid([(0, 0), (10, 0), (5, 8), (5, 8)])


def inserts(doc):
    block = doc.blocks.new("KREIS", base_point=(1, 1))
    block.add_circle((1, 1), 5)
    block.add_line((1, 1), (4, 1))
    block.add_arc((2, 3), 2, 0, 90)
    nest = doc.blocks.new("NEST", base_point=(0, 0))
    nest.add_line((0, 0), (3, 0))
    nest.add_blockref("KREIS", (5, 0), dxfattribs={"rotation": 90, "xscale": 1.5, "yscale": 1.5})
    msp = doc.modelspace()
    msp.add_blockref("KREIS", (100, 50), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_blockref("KREIS", (0, 0), dxfattribs={"xscale": 2, "yscale": 1})
    msp.add_blockref("KREIS", (10, 20), dxfattribs={"rotation": 30})
    msp.add_blockref("NEST", (-50, -50), dxfattribs={"rotation": 45})


def texts(doc):
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    doc.styles.new("NORMSCHRIFT", dxfattribs={"font": "txt.shx"})
    msp = doc.modelspace()
    msp.add_text("Größe", dxfattribs={"style": "NORMSCHRIFT", "height": 2.5}).set_placement((10, 20))
    msp.add_text("Mitte", dxfattribs={"height": 4, "rotation": 30, "width": 0.8, "oblique": 15}).set_placement(
        (5, 6), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("Rechts oben", dxfattribs={"height": 1.5, "style": "NORMSCHRIFT"}).set_placement(
        (40, 30), align=TextEntityAlignment.TOP_RIGHT)
    msp.add_text("Ausgerichtet", dxfattribs={"height": 2}).set_placement(
        (0, 0), (20, 0), align=TextEntityAlignment.ALIGNED)


def r2000(doc):
    doc.header["$INSUNITS"] = 1  # inches: the reader takes no units
    msp = doc.modelspace()
    msp.add_line((0, 0), (25.4, 0))
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0), (10, 10)], format="xyseb")
    msp.add_spline([(0, 0), (5, 5), (10, 0), (15, 5)])
    msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5)
    msp.add_mtext("Mehrzeilig")
    msp.add_circle((3, 4), 2)


CASES = {"geometry": ("R12", geometry), "inserts": ("R12", inserts), "texts": ("R12", texts),
         "r2000": ("R2000", r2000)}


def fmt(values):
    return " ".join("%.6f" % v for v in values)


def show(e, out):
    kind = e.dxftype()
    if kind == "LINE":
        out.append("L " + fmt(list(e.dxf.start) + list(e.dxf.end)))
    elif kind == "CIRCLE":
        out.append("C " + fmt([e.dxf.center.x, e.dxf.center.y, e.dxf.radius]))
    elif kind == "ARC":
        out.append("A " + fmt([e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle % 360,
                               e.dxf.end_angle % 360]))
    elif kind == "ELLIPSE":
        major = e.dxf.major_axis
        if abs(major.y) > 1e-9:
            raise SystemExit("ellipse not parallel to the axes")
        rx = abs(major.x)
        out.append("E " + fmt([e.dxf.center.x, e.dxf.center.y, rx, rx * e.dxf.ratio,
                               math.degrees(e.dxf.start_param) % 360, math.degrees(e.dxf.end_param) % 360]))
    elif kind == "POINT":
        out.append("P " + fmt(list(e.dxf.location)))
    elif kind in ("SOLID", "TRACE"):
        corners = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2]
        ring = []
        for c in corners:
            if not ring or (c.x, c.y) != (ring[-1].x, ring[-1].y):
                ring.append(c)
        ring.append(corners[0])
        for a, b in zip(ring, ring[1:]):
            out.append("L " + fmt([a.x, a.y, 0, b.x, b.y, 0]))
    elif kind in ("INSERT", "POLYLINE"):
        for v in e.virtual_entities():
            show(v, out)
    elif kind == "TEXT":
        a = e.dxf.get("align_point", e.dxf.insert)
        out.append("T " + fmt([e.dxf.insert.x, e.dxf.insert.y, a.x, a.y, e.dxf.height, e.dxf.rotation, e.dxf.width,
                               e.dxf.oblique]) + " %d %d %s %s" % (
            e.dxf.halign, e.dxf.valign, e.dxf.style, e.dxf.text.encode("cp1252").hex()))


def main():
    case, name = sys.argv[1], sys.argv[2]
    version, build = CASES[case]
    doc = ezdxf.new(version)
    build(doc)
    doc.saveas(name)
    back = ezdxf.readfile(name)
    out = []
    for e in back.modelspace():
        show(e, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
