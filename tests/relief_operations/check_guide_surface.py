#!/usr/bin/python3
"""Recomputes guide-curve surfaces between two horizontal guides with numpy.

  check_guide_surface.py RELIEF X0 X1 Y1 Y2 PROFILE M ZY ZZ BASE
      RELIEF (16-bit, top row first) was all 0 before one guide-curve
      surface merged by COPY: guide 1 runs along y = Y1, guide 2 along
      y = Y2, both from x = X0 to X1 at height 0. PROFILE is the guide
      profile file (9-byte records; types 135-139 are its parameters).
      Without a Z profile (ZY "none") the profile of width W is stretched
      from Y1 to Y2: a cell at y takes u = W (y - Y1) / (Y2 - Y1) and the
      height M p(u) + BASE, p the profile polyline. With a Z profile along
      y = ZY at height ZZ the profile is split at its type-16 point: the left
      part runs from Y1 to ZY, rising by ZZ (y - Y1) / (ZY - Y1), the right
      part (shifted to 0) from ZY to Y2, falling from ZZ to 0; M is 1.
      Cells more than one cell inside the band in x, and between the guides,
      must match round(height / Z unit) within one unit (a row through a
      quad corner may be taken a twentieth of a cell lower, the row on
      guide 1 is not checked); cells more than
      one cell outside the band must be 0.

Several checks may follow each other, separated by "--". Exit 0 when all
match, 1 with a line per failed check.
"""
import sys

import numpy as np

from rect_relief import POINT, relief, split_checks


def profile(name):
    recs = np.fromfile(name, POINT)
    return recs[(recs["type"] < 135) | (recs["type"] > 139)]


def stretch(part, frac):
    """The part's height at the fraction of its width (np.interp needs rising x)."""
    x = part["x"].astype(float) - float(part["x"][0])
    y = part["y"].astype(float)
    u = frac * (x[-1] - x[0])
    # A vertical step keeps the higher end inside the band.
    keep = np.concatenate(([True], np.diff(x) > 1e-6))
    xs, ys = x[keep], np.maximum.reduceat(y, np.flatnonzero(keep)) if len(y) else y
    return np.interp(u, xs, ys)


def check(args):
    name, x0, x1, y1, y2, prof, m, zy, zz, base = args
    x0, x1, y1, y2, m, base = map(float, (x0, x1, y1, y2, m, base))
    h, cells = relief(name)
    p = profile(prof)
    ys = h["oy"] + np.arange(h["rows"]) * h["sy"]
    xs = h["ox"] + np.arange(h["cols"]) * h["sx"]
    # A row through a quad's corner is lowered by a twentieth of the Y step.
    if zy == "none":
        corners = y1 + (y2 - y1) * (p["x"].astype(float) - p["x"][0]) / (p["x"][-1] - p["x"][0])
    else:
        apex = int(np.flatnonzero(p["type"] == 16)[0])
        px = p["x"].astype(float)
        corners = np.concatenate((y1 + (float(zy) - y1) * (px[: apex + 1] - px[0]) / (px[apex] - px[0]),
                                  float(zy) + (y2 - float(zy)) * (px[apex:] - px[apex]) / (px[-1] - px[apex])))
    # Whether a row lies exactly on a corner depends on the last bit of its
    # y: rows within 1e-4 of one may be taken either way.
    on = np.abs(ys[:, None] - corners[None, :]).min(axis=1) < 1e-4

    def heights(ys_eval):
        gx, gy = np.meshgrid(xs, ys_eval)
        if zy == "none":
            frac = (gy - y1) / (y2 - y1)
            return m * stretch(p, np.clip(frac, 0, 1)) + base
        zyf, zzf = float(zy), float(zz)
        apex = int(np.flatnonzero(p["type"] == 16)[0])
        left, right = p[: apex + 1], p[apex:]
        fl = np.clip((gy - y1) / (zyf - y1), 0, 1)
        fr = np.clip((gy - zyf) / (y2 - zyf), 0, 1)
        return np.where(gy <= zyf, zzf * fl + stretch(left, fl), zzf * (1 - fr) + stretch(right, fr)) + base

    want = np.rint(heights(ys) / h["zu"]).astype(np.int64)
    lowered = np.rint(heights(np.where(on, ys - h["sy"] / 20, ys)) / h["zu"]).astype(np.int64)
    # The row on guide 1 is lowered out of the band: it is not checked.
    rx, ry = np.meshgrid(xs, ys)
    inside = (rx > x0 + h["sx"]) & (rx < x1 - h["sx"]) & (ry > y1) & (ry <= y2)
    outside = (rx < x0 - h["sx"]) | (rx > x1 + h["sx"]) | (ry < y1 - h["sy"]) | (ry > y2 + h["sy"])
    bad = inside & (np.abs(cells - want) > 1) & (np.abs(cells - lowered) > 1)
    out = []
    if bad.any():
        r, c = np.argwhere(bad)[0]
        out.append("%s: %d cells off, first at (%g, %g): %d, want %d" % (name, bad.sum(), xs[c], ys[r], cells[r, c], want[r, c]))
    if (cells[outside] != 0).any():
        out.append("%s: cells outside the band changed" % name)
    if not inside.any():
        out.append("%s: no cell inside the band" % name)
    return out


def main(argv):
    failures = []
    for g in split_checks(argv[1:]):
        if len(g) != 10:
            print("usage: check_guide_surface.py RELIEF X0 X1 Y1 Y2 PROFILE M ZY ZZ BASE [-- ...]")
            return 2
        failures += check(g)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
