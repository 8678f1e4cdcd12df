"""shapely side of the milling trace's run test: the ink of a trace on the
screen against the strokes buffered by their tool radius at the view scale.

  check_trace_ink.py REQUEST

REQUEST holds one item a line (world coordinates in mm):
  before PNG / after PNG   the screen without and with the trace
  window X1 Y1 X2 Y2       the pixels compared (inclusive)
  view X1 Y1 X2 Y2 MINX MINY MAXX MAXY MARGIN
                           the graphic window and the extent fitted into it
                           with MARGIN pixels to spare: the view's mapping
  thin X Y X Y ...         a contour drawn thin on top (before and after)
  stroke NAME R X Y X Y ...        a polyline cut by a tool of radius R
  offset NAME R D X Y X Y ...      a closed contour offset outwards by D,
                                   cut along that offset by radius R
  path NAME R X Y ... | X Y ...    polylines (a path a generator wrote,
                                   a text's glyphs) cut by radius R
  cleared NAME R X Y X Y ...       a closed contour cleared inside by a
                                   tool of radius R: the contour shrunk by
                                   R (mitred) and that cut by radius R
  absent R G B             no pixel of the trace may have this colour
  mark NAME X Y R          a generator's own mark: pixels within R (mm)
                           of the point are not judged

Every pixel the trace changed lies within 1 px of the strokes' area (a
pixel is the square of side 1 about its centre: the part of it nearest the
area counts); every
pixel 1 px inside a stroke (away from the thin contours drawn on top) is
inked, those of a stroke alone in one colour. Prints "colour NAME R G B"
per stroke; exits 1 with the failures listed.
"""
import sys

import numpy as np
from PIL import Image
from shapely.geometry import LineString, MultiLineString, Point, Polygon, box
from shapely.ops import unary_union
from shapely.prepared import prep

TOLERANCE = 1.0  # pixels
PAPER = (255, 255, 255)


def f32(v):
    return float(np.float32(v))


class View:
    """The view's mapping as fitting an extent into the graphic window sets
    it: the scale and the world corner are 4-byte floats."""

    def __init__(self, x1, y1, x2, y2, minx, miny, maxx, maxy, margin):
        w, h = x2 - x1, y2 - y1
        m = max((maxx - minx) * h / w, maxy - miny)
        self.scale = f32((h - margin) / m)
        half = (margin // 2) / self.scale
        self.xmin, self.ymin = f32(minx - half), f32(miny - half)
        self.left, self.bottom = x1, y2

    def exact(self, x, y):
        return ((x - self.xmin) * self.scale + self.left, self.bottom - (y - self.ymin) * self.scale)

    def pixel(self, x, y):
        sx, sy = self.exact(x, y)
        return int(np.rint(sx)), int(np.rint(sy))


def pairs(values):
    v = [float(t) for t in values]
    return list(zip(v[0::2], v[1::2]))


def main(argv):
    items = [line.split() for line in open(argv[0]) if line.strip()]
    pictures, window, view, thin, strokes, absent, marks = {}, None, None, [], [], [], []
    for it in items:
        if it[0] in ("before", "after"):
            pictures[it[0]] = np.asarray(Image.open(it[1]).convert("RGB")).astype(np.int32)
        elif it[0] == "window":
            window = [int(t) for t in it[1:5]]
        elif it[0] == "view":
            view = View(*[int(t) for t in it[1:5]], *[float(t) for t in it[5:9]], int(it[9]))
        elif it[0] == "thin":
            thin.append(pairs(it[1:]))
        elif it[0] == "stroke":
            strokes.append((it[1], float(it[2]), LineString(pairs(it[3:]))))
        elif it[0] == "offset":
            ring = Polygon(pairs(it[4:])).buffer(float(it[3]), resolution=32).exterior
            strokes.append((it[1], float(it[2]), LineString(ring.coords)))
        elif it[0] == "path":
            pieces, piece = [], []
            for t in it[3:] + ["|"]:
                if t != "|":
                    piece.append(t)
                    continue
                points = pairs(piece)
                if len(points) == 1:
                    points.append(points[0])
                if points:
                    pieces.append(points)
                piece = []
            strokes.append((it[1], float(it[2]), MultiLineString(pieces)))
        elif it[0] == "cleared":
            core = Polygon(pairs(it[3:])).buffer(-float(it[2]), join_style=2)
            strokes.append((it[1], float(it[2]), core))
        elif it[0] == "mark":
            marks.append((float(it[2]), float(it[3]), float(it[4])))
        elif it[0] == "absent":
            absent.append(tuple(int(t) for t in it[1:4]))
    before, after = pictures["before"], pictures["after"]
    failures = []

    # The mapping shows itself in the thin drawing: every contour's points
    # and the middles of its segments lie on drawn pixels (or next to them).
    # (A dashed contour leaves two pixels of paper in four, three at a corner.)
    def drawn_near(px, py):
        patch = before[py - 3:py + 4, px - 3:px + 4].reshape(-1, 3)
        return any(tuple(p) != PAPER for p in patch)

    for c in thin:
        for (ax, ay), (bx, by) in zip(c, c[1:]):
            for x, y in ((ax, ay), ((ax + bx) / 2, (ay + by) / 2)):
                if not drawn_near(*view.pixel(x, y)):
                    failures.append("the thin drawing misses (%g, %g) at %s: the view is not the one assumed" %
                                    (x, y, view.pixel(x, y)))

    def to_screen(g, place):
        if isinstance(g, MultiLineString):
            return MultiLineString([[place(x, y) for x, y in part.coords] for part in g.geoms])
        if isinstance(g, Polygon):
            return Polygon([place(x, y) for x, y in g.exterior.coords])
        return LineString([place(x, y) for x, y in g.coords])

    # The stroke's half width in whole pixels, as the view rounds it. The
    # program draws between whole pixels: an inked pixel may lie within the
    # tolerance of the area of either the exact or the rounded points.
    areas, rounded = [], []
    for name, radius, line in strokes:
        half = round(radius * view.scale)
        areas.append((name, to_screen(line, view.exact).buffer(half, resolution=32)))
        rounded.append(to_screen(line, view.pixel).buffer(half, resolution=32))
    union = unary_union([a for _, a in areas] + rounded)
    may = prep(union.buffer(TOLERANCE, resolution=32))
    marked = prep(unary_union([Point(view.exact(x, y)).buffer(r * view.scale) for x, y, r in marks]))
    thin_lines = unary_union([LineString([view.exact(x, y) for x, y in c]) for c in thin])
    near_thin = prep(thin_lines.buffer(1.0))

    x1, y1, x2, y2 = window
    changed = np.any(before[y1:y2 + 1, x1:x2 + 1] != after[y1:y2 + 1, x1:x2 + 1], axis=2)
    outside, hidden = [], []
    for dy, dx in zip(*np.nonzero(changed)):
        px, py = x1 + int(dx), y1 + int(dy)
        if not may.intersects(box(px - 0.5, py - 0.5, px + 0.5, py + 0.5)) and not marked.contains(Point(px, py)):
            outside.append((px, py))
        if tuple(after[py, px]) in absent:
            hidden.append((px, py))
    if outside:
        far = max(outside, key=lambda p: union.distance(Point(p)))
        failures.append("%d pixels inked beyond the strokes (up to %.2f px at %s), first %s" %
                        (len(outside), union.distance(Point(far)), far, outside[:5]))
    if hidden:
        failures.append("%d pixels in the colour of a hidden layer, first %s" % (len(hidden), hidden[:5]))

    for name, area in areas:
        others = unary_union([a for n, a in areas if n != name]) if len(areas) > 1 else None
        inner = area.buffer(-TOLERANCE, resolution=32)
        if others is not None:
            inner = inner.difference(others.buffer(TOLERANCE, resolution=32))
        inner_p = prep(inner)
        bx0, by0, bx1, by1 = inner.bounds if not inner.is_empty else (0, 0, -1, -1)
        colours, missing, counted = {}, [], 0
        for py in range(max(int(np.floor(by0)), y1), min(int(np.ceil(by1)), y2) + 1):
            for px in range(max(int(np.floor(bx0)), x1), min(int(np.ceil(bx1)), x2) + 1):
                pt = Point(px, py)
                if not inner_p.contains(pt) or near_thin.contains(pt):
                    continue
                counted += 1
                c = tuple(int(v) for v in after[py, px])
                if c == PAPER:
                    missing.append((px, py))
                colours[c] = colours.get(c, 0) + 1
        if counted < 50:
            failures.append("%s: only %d pixels to check" % (name, counted))
            continue
        if missing:
            failures.append("%s: %d of %d pixels inside not inked, first %s" % (name, len(missing), counted,
                                                                                missing[:5]))
        main_colour, most = max(colours.items(), key=lambda kv: kv[1])
        if most != counted:
            failures.append("%s: %d of %d pixels in other colours than %s" % (name, counted - most, counted,
                                                                              main_colour))
        print("colour %s %d %d %d" % (name, *main_colour))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
