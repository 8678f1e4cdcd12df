#!/usr/bin/env python3
"""Outside checks of the relief surface files.

  check_relief_surfaces.py admesh FILE=FACETS:ONEPART ...
      admesh -e -d -v reads each binary STL: the facet count equals FACETS,
      no backwards edge, no facet reversed, no normal fixed; with ONEPART 1
      the mesh is one part.

  check_relief_surfaces.py griddxf DXF RELIEF
      ezdxf (recover.readfile) reads the grid DXF: (R - 1)(C - 1) 3DFACEs,
      corner k of the face of rows r, r + 1 and columns i, i + 1 at the
      cells' world positions and heights (cells without height at the
      lowest height with a value).

  check_relief_surfaces.py vda VDA RELIEF BOUND [EDGE_BOUND]
      The VDA-FS layout: 82-byte lines (80 columns and CR LF), the content
      in 72 columns, the sequence numbers 10, 20, ... in columns 73-80, a
      header count that matches its lines, 48 coefficients per SURF; every
      patch evaluated at the grid points between its first and last column
      lies within BOUND mm of the relief (cells without height at the
      lowest height), on those two columns within EDGE_BOUND.

  check_relief_surfaces.py stl STL RELIEF FORMAT TOLERANCE
      numpy reads the binary STL: every vertex at a grid point of the
      relief, its height within TOLERANCE of the cell's (the cell without
      height at the lowest height); FORMAT 10: every edge off the relief's
      outline shared by exactly two facets; FORMAT 11: every corner inside
      another rectangle's side lies on that side.

  check_relief_surfaces.py dxffaces DXF RELIEF TOLERANCE
      ezdxf reads the adaptive DXF: every face's corners at grid points and
      cell heights, every grid point under a face within TOLERANCE of the
      face's bilinear surface.

  check_relief_surfaces.py scanback BEFORE AFTER
      The relief AFTER (imported from scanner data) has the size of BEFORE
      and its cells' depths below the top within one Z unit of BEFORE's.

  check_relief_surfaces.py dome RELIEF
      Writes the session's fixture: a dome of 40 x 32 cells (step 0.5 mm,
      Z unit 0.001 mm, origin 10, 20, 1) whose upper left corner cell has
      no height.

Exit code 0 when every check holds, 1 with one line per failure, 2 for a
wrong command line.
"""
import re
import subprocess
import sys


def admesh_value(text, label):
    m = re.search(r"^\s*" + re.escape(label) + r"\s*:\s*(-?\d+)", text, re.M)
    return int(m.group(1)) if m else None


def check_admesh(expectations):
    failures = []
    for expected in expectations:
        name, _, rest = expected.rpartition("=")
        facets, _, onepart = rest.partition(":")
        run = subprocess.run(["admesh", "-e", "-d", "-v", name], capture_output=True, text=True)
        out = run.stdout + run.stderr
        if run.returncode != 0:
            failures.append(f"{name}: admesh failed: {out.strip()[-200:]}")
            continue
        want = {"Number of facets": int(facets), "Backwards edges": 0, "Normals fixed": 0,
                "Facets reversed": 0}
        if onepart == "1":
            want["Number of parts"] = 1
        for label, value in want.items():
            got = admesh_value(out, label)
            if got != value:
                failures.append(f"{name}: {label} {got}, expected {value}")
    return failures


def relief_cells(name):
    import numpy as np
    import struct
    data = open(name, "rb").read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    step_x, step_y, z_unit, ox, oy, oz = struct.unpack_from("<6f", data, 10)
    cells = np.frombuffer(data, dtype="<i2", count=rows * cols, offset=128).reshape(rows, cols).astype(float)
    have = cells != -32767
    lowest = cells[have].min() if have.any() else 0.0
    cells[~have] = lowest
    return rows, cols, step_x, step_y, ox, oy, cells * z_unit + oz


def check_grid_dxf(dxf_name, relief_name):
    from ezdxf import recover
    doc, auditor = recover.readfile(dxf_name)
    rows, cols, sx, sy, ox, oy, z = relief_cells(relief_name)
    faces = [e for e in doc.modelspace() if e.dxftype() == "3DFACE"]
    failures = []
    if len(faces) != (rows - 1) * (cols - 1):
        return [f"{len(faces)} faces, expected {(rows - 1) * (cols - 1)}"]
    k = 0
    for r in range(rows - 1):
        for i in range(cols - 1):
            want = [(i, r + 1), (i, r), (i + 1, r), (i + 1, r + 1)]
            got = [faces[k].dxf.vtx0, faces[k].dxf.vtx1, faces[k].dxf.vtx2, faces[k].dxf.vtx3]
            for (c, rr), v in zip(want, got):
                x, y = ox + c * sx, oy + (rows - 1 - rr) * sy
                if abs(v[0] - x) > 1e-4 or abs(v[1] - y) > 1e-4 or abs(v[2] - z[rr, c]) > 1e-4:
                    failures.append(f"face {k}: corner {tuple(v)} expected {(x, y, z[rr, c])}")
            k += 1
    return failures


def check_vda(vda_name, relief_name, bound, edge_bound=None):
    import numpy as np
    data = open(vda_name, "rb").read()
    failures = []
    if len(data) % 82 != 0:
        return [f"size {len(data)} is no multiple of 82"]
    lines = [data[i:i + 82] for i in range(0, len(data), 82)]
    contents = []
    for n, line in enumerate(lines):
        if line[80:] != b"\r\n" or line[71:72] != b" " or line[72:80] != b"%08d" % ((n + 1) * 10):
            failures.append(f"line {n + 1}: {line!r}")
        contents.append(line[:71].decode("ascii").rstrip())
    if failures:
        return failures[:5]
    header = int(contents[0].split("/")[1])
    if contents[0].split("/")[0].strip() != "VDADAT    = HEADER".strip() or not contents[header].startswith("*"):
        failures.append(f"header count {header} does not end on the star line")
    if contents[-1] != "VDADAT    = END":
        failures.append("no end line")
    rows, cols, sx, sy, ox, oy, z = relief_cells(relief_name)
    patches = []
    i = header + 1
    while i < len(contents) - 1:
        line = contents[i]
        if "= SURF /" not in line:
            failures.append(f"line {i + 1}: {line}")
            i += 1
            continue
        numbers = []
        i += 1
        while i < len(contents) - 1 and "= SURF /" not in contents[i]:
            numbers += [float(t) for t in contents[i].split(",") if t.strip()]
            i += 1
        if len(numbers) != 48:
            failures.append(f"a SURF with {len(numbers)} coefficients")
            continue
        patches.append(np.array(numbers).reshape(3, 4, 4))  # [axis][q][p]
    # The fit compares the grid points between a patch's first and last
    # column; those two columns it leaves to the control net's edges.
    worst_inner, worst_edge, where = 0.0, 0.0, None
    for a in patches:
        def ev(axis, s, t):
            return sum(a[axis][q][p] * s ** p * t ** q for p in range(4) for q in range(4))
        x0, x1 = ev(0, 0, 0), ev(0, 0, 1)
        y0, y1 = ev(1, 0, 0), ev(1, 1, 0)
        for c in range(cols):
            x = ox + c * sx
            if x < x0 - 1e-4 or x > x1 + 1e-4:
                continue
            inner = x0 + 1e-4 < x < x1 - 1e-4
            lo, hi = 0.0, 1.0
            for _ in range(50):
                mid = (lo + hi) / 2
                lo, hi = (mid, hi) if ev(0, 0, mid) < x else (lo, mid)
            t = (lo + hi) / 2
            for r in range(rows):
                y = oy + (rows - 1 - r) * sy
                if y > y0 + 1e-4 or y < y1 - 1e-4:
                    continue
                lo, hi = 0.0, 1.0
                for _ in range(50):
                    mid = (lo + hi) / 2
                    lo, hi = (mid, hi) if ev(1, mid, t) > y else (lo, mid)
                s = (lo + hi) / 2
                dev = abs(ev(2, s, t) - z[r, c])
                if inner and dev > worst_inner:
                    worst_inner, where = dev, (r, c)
                worst_edge = max(worst_edge, 0 if inner else dev)
    print(f"{len(patches)} patches, largest deviation inside {worst_inner:.4f} mm at {where}, "
          f"on the first and last columns {worst_edge:.4f} mm")
    if worst_inner > bound:
        failures.append(f"a patch lies {worst_inner:.4f} mm off the relief, more than {bound}")
    if edge_bound is not None and worst_edge > edge_bound:
        failures.append(f"a patch edge lies {worst_edge:.4f} mm off the relief, more than {edge_bound}")
    return failures


def read_stl(name):
    import numpy as np
    import struct
    data = open(name, "rb").read()
    n = struct.unpack_from("<I", data, 80)[0]
    rec = np.frombuffer(data, dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", (3, 3)), ("a", "<u2")]), count=n, offset=84)
    return rec["v"].astype(float)


def grid_index(rows, cols, sx, sy, ox, oy, x, y):
    import numpy as np
    c = np.rint((x - ox) / sx).astype(int)
    r = (rows - 1) - np.rint((y - oy) / sy).astype(int)
    ok = (abs(ox + c * sx - x) < 1e-3) & (abs(oy + (rows - 1 - r) * sy - y) < 1e-3) & (c >= 0) & (c < cols) & (r >= 0) & (r < rows)
    return r, c, ok


def check_stl(stl_name, relief_name, fmt, tol):
    import numpy as np
    rows, cols, sx, sy, ox, oy, z = relief_cells(relief_name)
    v = read_stl(stl_name)
    failures = []
    pts = v.reshape(-1, 3)
    r, c, ok = grid_index(rows, cols, sx, sy, ox, oy, pts[:, 0], pts[:, 1])
    if not ok.all():
        failures.append(f"{int((~ok).sum())} vertices off the grid")
    else:
        dev = abs(pts[:, 2] - z[r, c])
        if dev.max() > tol + 1e-5:
            failures.append(f"a vertex {dev.max():.5f} mm off its cell")
    if fmt == 10:
        from collections import Counter
        edges = Counter()
        for f in v:
            for k in range(3):
                a, b = tuple(f[k]), tuple(f[(k + 1) % 3])
                edges[(min(a, b), max(a, b))] += 1
        x0, x1, y0, y1 = ox, ox + (cols - 1) * sx, oy, oy + (rows - 1) * sy
        for (a, b), n in edges.items():
            outline = (abs(a[0] - b[0]) < 1e-6 and (abs(a[0] - x0) < 1e-6 or abs(a[0] - x1) < 1e-6)) or \
                      (abs(a[1] - b[1]) < 1e-6 and (abs(a[1] - y0) < 1e-6 or abs(a[1] - y1) < 1e-6))
            if n != (1 if outline else 2):
                failures.append(f"edge {a}-{b} used by {n} facets")
                break
    if fmt == 11:
        # sides of the rectangles (pairs of facets), by their line
        sides_h, sides_v = {}, {}
        for i in range(0, len(v), 2):
            a, cc, b = v[i]          # A, C, B
            d = v[i + 1][1]          # A, D, C
            for p, q in ((a, b), (d, cc)):
                sides_h.setdefault(round(p[1], 5), []).append((p, q))
            for p, q in ((a, d), (b, cc)):
                sides_v.setdefault(round(p[0], 5), []).append((p, q))
        bad = 0
        for p in pts:
            for p0, q0 in sides_h.get(round(p[1], 5), []):
                lo, hi = sorted((p0[0], q0[0]))
                if lo + 1e-6 < p[0] < hi - 1e-6:
                    zz = p0[2] + (p[0] - p0[0]) / (q0[0] - p0[0]) * (q0[2] - p0[2])
                    bad += abs(zz - p[2]) > 1e-4
            for p0, q0 in sides_v.get(round(p[0], 5), []):
                lo, hi = sorted((p0[1], q0[1]))
                if lo + 1e-6 < p[1] < hi - 1e-6:
                    zz = p0[2] + (p[1] - p0[1]) / (q0[1] - p0[1]) * (q0[2] - p0[2])
                    bad += abs(zz - p[2]) > 1e-4
        if bad:
            failures.append(f"{bad} corners off the side they lie in")
    print(f"{stl_name}: {len(v)} facets")
    return failures


def check_dxf_faces(dxf_name, relief_name, tol):
    import numpy as np
    from ezdxf import recover
    doc, auditor = recover.readfile(dxf_name)
    rows, cols, sx, sy, ox, oy, z = relief_cells(relief_name)
    faces = [e for e in doc.modelspace() if e.dxftype() == "3DFACE"]
    failures = []
    covered = 0
    for f in faces:
        corners = np.array([f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3], dtype=float)
        r, c, ok = grid_index(rows, cols, sx, sy, ox, oy, corners[:, 0], corners[:, 1])
        if not ok.all() or abs(corners[:, 2] - z[r, c]).max() > 1e-4:
            failures.append(f"a face corner off the grid: {corners.tolist()}")
            break
        r0, r1, c0, c1 = r[0], r[3], c[0], c[1]   # A upper left, B upper right, D lower left
        zA, zB, zC, zD = corners[:, 2]
        for rr in range(r0, r1 + 1):
            fy = (rr - r0) / (r1 - r0)
            a, b = zA + fy * (zD - zA), zB + fy * (zC - zB)
            for cc in range(c0, c1 + 1):
                fx = (cc - c0) / (c1 - c0)
                if abs(a + fx * (b - a) - z[rr, cc]) > tol + 1e-5:
                    failures.append(f"grid point {rr},{cc} off its face by more than {tol}")
                    return failures
        covered += (r1 - r0) * (c1 - c0)
    if covered != (rows - 1) * (cols - 1):
        failures.append(f"faces cover {covered} cells of {(rows - 1) * (cols - 1)}")
    return failures


def check_scan_back(before, after):
    import struct
    import numpy as np
    rb, cb, *_ , zb = relief_cells(before)
    ra, ca, *_ , za = relief_cells(after)
    unit = struct.unpack_from("<f", open(after, "rb").read(), 18)[0]
    if (rb, cb) != (ra, ca):
        return [f"size {ra} x {ca}, expected {rb} x {cb}"]
    dev = abs((zb.max() - zb) - (za.max() - za)).max()
    print(f"largest depth difference {dev:.5f} mm (Z unit {unit})")
    return [f"depths differ by {dev:.5f} mm"] if dev > unit + 1e-6 else []


def write_dome(name):
    import numpy as np
    import struct
    rows, cols = 32, 40
    r, c = np.mgrid[0:rows, 0:cols]
    cells = np.rint(3000 * (1 - ((c - cols / 2) / cols) ** 2 * 2 - ((r - rows / 2) / rows) ** 2 * 2)).astype("<i2")
    cells[0, 0] = -32767
    have = cells[cells != -32767]
    low, high = int(have.min()), int(have.max())
    z_unit, ox, oy, oz = 0.001, 10.0, 20.0, 1.0
    head = struct.pack("<BBHHhh", 2, 0, rows, cols, low, high)
    head += struct.pack("<9f", 0.5, 0.5, z_unit, ox, oy, oz, low * z_unit, high * z_unit, 0.0)[:32]
    head += bytes(9) + bytes(4) + bytes(9) + bytes([4]) + b"Dome" + bytes(59)
    head = head[:128].ljust(128, b"\0")
    open(name, "wb").write(head + cells.tobytes())
    return []


def main(argv):
    if len(argv) < 2 or argv[1] not in ("admesh", "griddxf", "vda", "dome", "stl", "dxffaces", "scanback"):
        print(__doc__)
        return 2
    if argv[1] == "dome":
        failures = write_dome(argv[2])
    elif argv[1] == "stl":
        failures = check_stl(argv[2], argv[3], int(argv[4]), float(argv[5]))
    elif argv[1] == "dxffaces":
        failures = check_dxf_faces(argv[2], argv[3], float(argv[4]))
    elif argv[1] == "scanback":
        failures = check_scan_back(argv[2], argv[3])
    elif argv[1] == "admesh":
        failures = check_admesh(argv[2:])
    elif argv[1] == "griddxf":
        failures = check_grid_dxf(argv[2], argv[3])
    else:
        failures = check_vda(argv[2], argv[3], float(argv[4]), float(argv[5]) if len(argv) > 5 else None)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
