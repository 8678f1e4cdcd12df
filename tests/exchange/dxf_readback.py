#!/usr/bin/python3
"""Reads a DXF file with ezdxf, audits it and prints what it holds.

    dxf_readback.py FILE.dxf

First line: AUDIT errors fixes. Then one line per entity of the model space:
    LINE layer x1 y1 x2 y2
    ARC layer cx cy cz r start end span      span: degrees ezdxf draws
    POLYLINE layer x y z                     then its vertices:
    VERTEX layer x y z
    SEQEND layer
    OTHER type
"""
import sys

import ezdxf


def num(v):
    return "%.10f" % v


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("AUDIT %d %d" % (len(auditor.errors), len(auditor.fixes)))
    for e in doc.modelspace():
        kind = e.dxftype()
        layer = e.dxf.layer
        if kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print("LINE", layer, num(s.x), num(s.y), num(t.x), num(t.y))
        elif kind == "ARC":
            c = e.dxf.center
            span = e.construction_tool().angle_span
            print("ARC", layer, num(c.x), num(c.y), num(c.z), num(e.dxf.radius), num(e.dxf.start_angle),
                  num(e.dxf.end_angle), num(span))
        elif kind == "POLYLINE":
            p = e.dxf.elevation
            print("POLYLINE", layer, num(p.x), num(p.y), num(p.z))
            for v in e.vertices:
                q = v.dxf.location
                print("VERTEX", v.dxf.layer, num(q.x), num(q.y), num(q.z))
            print("SEQEND", e.seqend.dxf.layer)
        else:
            print("OTHER", kind)


main()
