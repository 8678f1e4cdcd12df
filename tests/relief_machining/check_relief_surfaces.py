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


def main(argv):
    if len(argv) < 2 or argv[1] not in ("admesh", "griddxf"):
        print(__doc__)
        return 2
    failures = check_admesh(argv[2:]) if argv[1] == "admesh" else check_grid_dxf(argv[2], argv[3])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
