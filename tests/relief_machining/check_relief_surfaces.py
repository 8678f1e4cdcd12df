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

Exit code 0 when every check holds, 1 with one line per failure, 2 for a
wrong command line.
"""
import re
import subprocess
import sys


def admesh_value(text, label):
    m = re.search(r"^\s*" + re.escape(label) + r"\s*:\s*(-?\d+)", text, re.M)
    return int(m.group(1)) if m else None


def check_admesh(specs):
    failures = []
    for spec in specs:
        name, _, rest = spec.rpartition("=")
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


def main(argv):
    if len(argv) < 2 or argv[1] not in ("admesh", "griddxf", "vda"):
        print(__doc__)
        return 2
    if argv[1] == "admesh":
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
