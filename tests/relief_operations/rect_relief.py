"""What the numpy checks of reliefs computed on axis-parallel rectangles
share: the 16-bit relief read back (top row first, turned to grid order),
the cell grid with the scan line each row takes, the comparison of the
cells inside and outside the rectangle, and the command line of several
checks separated by "--".
"""
import numpy as np

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
POINT = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4")])


def relief(name):
    """The header fields the checks use and the cells in grid order."""
    raw = open(name, "rb").read(128)
    u2 = lambda off: int(np.frombuffer(raw, "<u2", 1, off)[0])
    f4 = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    h = dict(rows=u2(2), cols=u2(4), sx=f4(10), sy=f4(14), zu=f4(18), ox=f4(22), oy=f4(26))
    cells = np.fromfile(name, "<i2", offset=128)[: h["rows"] * h["cols"]]
    return h, cells.reshape(h["rows"], h["cols"])[::-1].astype(np.int64)


def scan_grid(h, offset):
    """The cells' x and y (1-D and meshed) and the scan line QY each row takes."""
    cols = h["ox"] + np.arange(h["cols"]) * h["sx"]
    rows = h["oy"] + np.arange(h["rows"]) * h["sy"]
    X, Y = np.meshgrid(cols, rows)
    return cols, rows, X, Y, Y + offset


def side_distance(X, QY, x0, y0, x1, y1):
    """The distance to the rectangle's nearest side."""
    return np.minimum(np.minimum(X - x0, x1 - X), np.minimum(QY - y0, y1 - QY))


def rect_failure(name, h, cells, before, want, rect, cols, rows):
    """None when the cells inside the rectangle by more than one cell match
    want within one unit and those outside by more than one cell are as in
    before, else the line that says where they do not."""
    x0, y0, x1, y1 = rect
    X, Y = np.meshgrid(cols, rows)
    inside = (X > x0 + h["sx"]) & (X < x1 - h["sx"]) & (Y > y0 + h["sy"]) & (Y < y1 - h["sy"])
    outside = (X < x0 - h["sx"]) | (X > x1 + h["sx"]) | (Y < y0 - h["sy"]) | (Y > y1 + h["sy"])
    bad = inside & (np.abs(cells - want) > 1)
    moved = outside & (cells != before)
    if bad.any() or moved.any() or inside.sum() < 100:
        r, c = np.argwhere(bad | moved)[0] if (bad | moved).any() else (0, 0)
        return "%s: %d inside cells differ, %d outside changed; first at x %g y %g: %d, want %d" % (
            name, bad.sum(), moved.sum(), cols[c], rows[r], cells[r, c], want[r, c])
    return None


def split_checks(argv):
    """The argument groups of the checks, split at "--"."""
    checks, current = [], []
    for a in argv:
        if a == "--":
            checks.append(current)
            current = []
        else:
            current.append(a)
    checks.append(current)
    return checks


def run_checks(argv, check):
    """Runs check on every group; prints its failures. Exit code 0 or 1."""
    failures = [f for f in (check(c) for c in split_checks(argv)) if f]
    for f in failures:
        print(f)
    return 1 if failures else 0
