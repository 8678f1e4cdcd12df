#!/usr/bin/env python3
"""Outside checks of the relief surface files.

  check_relief_surfaces.py admesh FILE=FACETS:ONEPART ...
      admesh -e -d -v reads each binary STL: the facet count equals FACETS,
      no backwards edge, no facet reversed, no normal fixed; with ONEPART 1
      the mesh is one part.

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


def main(argv):
    if len(argv) < 2 or argv[1] not in ("admesh",):
        print(__doc__)
        return 2
    failures = check_admesh(argv[2:])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
