#!/usr/bin/env python3
"""Replays a vhf command stream ("MKontr_vhf.DAT") as the controller moves.

Usage: check_vhf_stream.py STREAM STEP_X STEP_Y STEP_Z POINTS TOLERANCE

Positions are absolute motor steps: A3x,y,z; PAx,y; XAx; YAy; ZAz.
"AAcx,cy,angle;" turns about the centre (in steps) by the angle in degrees,
clockwise positive (the controller's sense). VS/VS- set speeds (VS- a
rapid's: its moves do not count for the cutting depth), RM/RV/SP/!H
/!O are not moves. POINTS holds "x y" lines of the drawn points in mm.

Prints one line per finding and a summary line:
  arcs=N max_deviation=D points=P unknown=U
and exits 1 when a drawn point lies farther than TOLERANCE from the road at
the cutting depth, or a command is not understood.
"""
import math
import sys


def main():
    stream, sx, sy, sz, points_file, tol = sys.argv[1:7]
    sx, sy, sz, tol = float(sx), float(sy), float(sz), float(tol)
    data = open(stream, "rb").read().decode("latin-1")
    commands = [c.strip() for c in data.replace("\r\n", "").split(";") if c.strip()]
    x = y = z = None
    rapid = False
    road = []  # segments ((x0, y0), (x1, y1), z, rapid) in mm
    arcs = 0
    unknown = 0
    for c in commands:
        if c == "Steuerungs-Initialisierung" or c.startswith("Steuerungs-Initialisierung"):
            c = c[len("Steuerungs-Initialisierung"):]
            if not c:
                continue
        try:
            if c.startswith("A3"):
                nx, ny, nz = (int(v) for v in c[2:].split(","))
                nx, ny, nz = nx * sx, ny * sy, nz * sz
            elif c.startswith("PA"):
                nx, ny = (int(v) for v in c[2:].split(","))
                nx, ny, nz = nx * sx, ny * sy, z
            elif c.startswith("XA"):
                nx, ny, nz = int(c[2:]) * sx, y, z
            elif c.startswith("YA"):
                nx, ny, nz = x, int(c[2:]) * sy, z
            elif c.startswith("ZA"):
                nx, ny, nz = x, y, int(c[2:]) * sz
            elif c.startswith("AA"):
                cx, cy, angle = c[2:].split(",")
                cx, cy, angle = int(cx) * sx, int(cy) * sy, float(angle)
                if x is None:
                    print("arc before any position")
                    unknown += 1
                    continue
                arcs += 1
                r = math.hypot(x - cx, y - cy)
                a0 = math.atan2(y - cy, x - cx)
                sweep = -math.radians(angle)
                steps = max(2, int(abs(sweep) / math.radians(0.25)))
                px, py = x, y
                for i in range(1, steps + 1):
                    a = a0 + sweep * i / steps
                    qx, qy = cx + r * math.cos(a), cy + r * math.sin(a)
                    road.append(((px, py), (qx, qy), z, rapid))
                    px, py = qx, qy
                x, y = px, py
                continue
            elif c.startswith("VS"):
                rapid = c.startswith("VS-")
                continue
            elif c.startswith(("RM", "RV", "SP", "!H", "!O")):
                continue
            else:
                print("unknown command", c)
                unknown += 1
                continue
        except ValueError:
            print("unreadable command", c)
            unknown += 1
            continue
        if None in (nx, ny, nz):
            print("relative to no position", c)
            unknown += 1
            continue
        if x is not None:
            road.append(((x, y), (nx, ny), z, rapid))
        x, y, z = nx, ny, nz

    # The cutting depth: the Z level with the longest travel in XY at a
    # cutting speed (a "VS-" speed is a rapid's).
    travel = {}
    for (a, b, level, fast) in road:
        if not fast:
            travel[level] = travel.get(level, 0.0) + math.hypot(b[0] - a[0], b[1] - a[1])
    cut = max(travel, key=travel.get) if travel else None
    cutting = [(a, b) for (a, b, level, fast) in road if level == cut]

    def distance(p, a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        l2 = dx * dx + dy * dy
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
        return math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1])

    worst = 0.0
    count = 0
    bad = 0
    for line in open(points_file):
        parts = line.split()
        if len(parts) != 2:
            continue
        p = (float(parts[0]), float(parts[1]))
        count += 1
        d = min((distance(p, a, b) for (a, b) in cutting), default=float("inf"))
        worst = max(worst, d)
        if d > tol:
            bad += 1
            print("point %.4f %.4f is %.4f off the road" % (p[0], p[1], d))
    print("arcs=%d max_deviation=%.5f points=%d unknown=%d" % (arcs, worst, count, unknown))
    return 1 if bad or unknown or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
