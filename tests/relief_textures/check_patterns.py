#!/usr/bin/python3
"""Rebuilds the pattern grids with numpy and compares them with the records
the program wrote.

  check_patterns.py CASE...
      Each CASE is "BUILDER,KIND,SX,SY,FX,FY,SEED,ANGLE,OFFX,OFFY,Z,X1,Y1,X2,Y2,FILE":
      BUILDER "hatch" or "points", the angle in degrees, FILE the records
      (13 bytes each: type, x, y, z as little-endian floats) built for that
      grid. The grid is built anew from its rule (turned box, random
      generator state x 134775813 + 1, step variation and jitter, Bezier
      half-waves of 10 points) and compared record by record (types equal,
      coordinates within 0.002 mm). Prints "cases N records R".

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import math
import sys

import numpy as np

VECTOR = np.dtype([("t", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
F32 = np.float32


class Random:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def real(self):
        self.state = (self.state * 134775813 + 1) & 0xFFFFFFFF
        return self.state / 4294967296.0


def grown_box(x1, y1, x2, y2, angle, margin):
    x1, y1, x2, y2 = float(F32(x1 - margin)), float(F32(y1 - margin)), float(F32(x2 + margin)), float(F32(y2 + margin))
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    c, s = math.cos(angle), math.sin(angle)
    xs = [x1, x2, x2, x1]
    ys = [y1, y1, y2, y2]
    tx = [cx + (x - cx) * c - (y - cy) * s for x, y in zip(xs, ys)]
    ty = [cy + (x - cx) * s + (y - cy) * c for x, y in zip(xs, ys)]
    return float(F32(min(tx))), float(F32(min(ty))), float(F32(max(tx))), float(F32(max(ty)))


class Grid:
    def __init__(self, kind, sx, sy, fx, fy, seed, angle, offx, offy, z, x1, y1, x2, y2):
        self.kind, self.sx, self.sy = kind, sx, sy
        self.fx, self.fy = max(1.0, fx), max(1.0, fy)
        self.offx, self.offy, self.z, self.angle = offx, offy, z, angle
        if angle != 0:
            x1, y1, x2, y2 = grown_box(x1, y1, x2, y2, -angle, sx + sy)
        self.x1, self.y1, self.x2, self.y2 = x1, y1, x2, y2
        self.random = seed > 0
        self.rng = Random(abs(seed))
        self.out = []

    def vary(self, step, s, f):
        if not self.random:
            return step * f
        return ((self.rng.real() - 0.5) * (1 - f) + 1) * s

    def jitter(self, c, s, f):
        if not self.random:
            return c
        return c + (self.rng.real() - 0.5) * ((1 - f) * s)

    def half_wave(self, a, b, c):
        a, b, c = [np.array([float(F32(p[0])), float(F32(p[1]))]) for p in (a, b, c)]
        for i in range(1, 11):
            t = i / 10
            p = (1 - t) ** 2 * a + 2 * t * (1 - t) * b + t * t * c
            self.out.append((10, p[0], p[1], 0.0))

    def wave_row(self, y, ending):
        yw = self.jitter(y, self.sy, self.fy)
        self.out.append((11, self.x1, yw, 0.0))
        a, limit = self.sy / 2, self.x2 + ending
        h, xs = self.sx, self.x1
        while True:
            xm = xs + h
            h = self.vary(h, self.sx, self.fx)
            xe = xm + h
            self.half_wave((xs, yw), ((xs + xm) / 2, yw + a), (xm, yw))
            self.half_wave((xm, yw), ((xm + xe) / 2, yw - a), (xe, yw))
            xs = xe
            if not xs <= limit:
                return h

    def wave_column(self, x):
        xw = self.jitter(x, self.sx, self.fx)
        self.out.append((11, xw, self.y2, 0.0))
        a = self.sx / 2
        h, ys = self.sy, self.y2
        while True:
            ym = ys - h
            h = self.vary(h, self.sy, self.fy)
            ye = ym - h
            self.half_wave((xw, ys), (xw + a, (ys + ym) / 2), (xw, ym))
            self.half_wave((xw, ym), (xw - a, (ym + ye) / 2), (xw, ye))
            ys = ye
            if not ys >= self.y1:
                return

    def hatch(self):
        rows = {1: "s", 3: "s", 4: "w", 6: "w", 7: "r", 8: "s"}.get(self.kind)
        cols = {2: "s", 3: "s", 5: "w", 6: "w", 7: "s", 8: "r"}.get(self.kind)
        if rows:
            step, y, ending = self.sy, self.y2 - self.sy / 2 + self.offy, self.sx
            while True:
                if rows == "w":
                    ending = self.wave_row(y, ending)
                else:
                    yl = self.jitter(y, self.sy, self.fy)
                    raised = rows == "r"
                    z = self.z if raised else 0.0
                    self.out.append((27 if raised else 11, self.x1, yl, z))
                    self.out.append((12 if raised else 10, self.x2 + self.sx, yl, z))
                y -= step
                if not self.random:
                    step *= self.fy
                if y < self.y1 - self.sy:
                    break
        if cols:
            step, x = self.sx, self.sx / 2 + self.x1 + self.offx
            while True:
                if cols == "w":
                    self.wave_column(x)
                else:
                    xl = self.jitter(x, self.sx, self.fx)
                    raised = cols == "r"
                    z = self.z if raised else 0.0
                    self.out.append((27 if raised else 11, xl, self.y2, z))
                    self.out.append((12 if raised else 10, xl, self.y1, z))
                x += step
                if not self.random:
                    step *= self.fx
                if x > self.x2 + self.sx:
                    break

    def points(self):
        extra = self.kind in (34, 37)
        row_step, y = self.sy, self.y2 - self.sy / 2 + self.offy + (self.sy if extra else 0)
        ending = self.sx
        while True:
            step, x = self.sx, self.sx / 2 + self.x1 + self.offx - (self.sx if extra else 0)
            limit = self.x2 + ending
            while True:
                yp = y
                if self.random:
                    yp = y + ((self.rng.real() - 0.5) * (1 - self.fy) + 1) * self.sy
                self.out.append((10, x, yp, 0.0))
                step = self.vary(step, self.sx, self.fx)
                x += step
                if not x <= limit:
                    break
            ending = step
            y -= row_step
            if not self.random:
                row_step *= self.fy
            if y < self.y1 - self.sy:
                break

    def turned(self):
        cx, cy = (self.x1 + self.x2) / 2, (self.y1 + self.y2) / 2
        c, s = math.cos(self.angle), math.sin(self.angle)
        res = []
        for t, x, y, z in self.out:
            x, y = float(F32(x)), float(F32(y))
            if self.angle != 0:
                x, y = cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c
            res.append((t, x, y, z))
        return res


def main(argv):
    problems = []
    total = 0
    for case in argv:
        f = case.split(",")
        builder, kind = f[0], int(f[1])
        sx, sy, fx, fy = (float(F32(v)) for v in f[2:6])
        seed = int(f[6])
        angle = float(F32(float(f[7]) * math.pi / 180))
        offx, offy, z, x1, y1, x2, y2 = (float(F32(v)) for v in f[8:15])
        g = Grid(kind, sx, sy, fx, fy, seed, angle, offx, offy, z, x1, y1, x2, y2)
        g.hatch() if builder == "hatch" else g.points()
        want = g.turned()
        got = np.fromfile(f[15], dtype=VECTOR)
        total += len(got)
        if len(got) != len(want):
            problems.append(f"{case}: {len(got)} records, numpy builds {len(want)}")
            continue
        for i, (rec, (t, x, y, zz)) in enumerate(zip(got, want)):
            if rec["t"] != t or abs(rec["x"] - x) > 0.002 or abs(rec["y"] - y) > 0.002 or abs(rec["z"] - zz) > 0.002:
                problems.append(f"{case}: record {i} is {tuple(rec)}, numpy ({t}, {x:.4f}, {y:.4f}, {zz:.4f})")
                break
    for p in problems[:20]:
        print(p)
    print(f"cases {len(argv)} records {total}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
