#!/usr/bin/env python3
"""Outside readers of the EPS files of the tests (argument list, no shell).

  eps_check.py bbox FILE.eps
      ghostscript renders the file after a prolog that defines the
      Illustrator operators the export writes; prints "RC n" (ghostscript's
      exit code), "HEADER x1 y1 x2 y2" (the file's %%BoundingBox) and
      "INK x1 y1 x2 y2" (the box of the marks, -sDEVICE=bbox).
  eps_check.py ai SOURCE.eps TARGET.ai
      pstoedit with ghostscript's ps2ai.ps writes the Illustrator form.
  eps_check.py points SOURCE.eps
      pstoedit writes the same source as DXF; ezdxf reads it and prints one
      line "x y" in mm per polyline vertex and line end, and "PATH" before
      each polyline. pstoedit's DXF holds inches (points / 72): mm are
      inches x 25.4.
"""
import os
import re
import subprocess
import sys
import tempfile

# The Illustrator operators as PostScript: a dictionary begun twice, since
# the file's procedure set ("/Adobe_Streamline_1.0" "end") and its last line
# ("_E end") each end one.
ORIGIN = 2000
PROLOG = ("""%!PS
/IllustratorOperators 40 dict def
IllustratorOperators begin
/u {} def /U {} def /_E {} def
/K {setcmykcolor} def /w {setlinewidth} def
/m {moveto} def /L {lineto} def /c {curveto} def
/s {closepath stroke} def /S {stroke} def
/b {closepath gsave fill grestore stroke} def /B {gsave fill grestore stroke} def
end
IllustratorOperators begin IllustratorOperators begin
ORIGIN ORIGIN translate
""").replace("ORIGIN", str(ORIGIN)).encode()
# The drawing is moved into the middle of a large page (marks left of or
# below the origin would be cut off), and moved back in the box printed.


def bbox(path):
    with tempfile.NamedTemporaryFile(suffix=".ps", delete=False) as prolog:
        prolog.write(PROLOG)
    try:
        run = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox",
                              "-dDEVICEWIDTHPOINTS=4000", "-dDEVICEHEIGHTPOINTS=4000", "-dFIXEDMEDIA",
                              prolog.name, path, "-c", "showpage"], capture_output=True, text=True)
    finally:
        os.unlink(prolog.name)
    print("RC", run.returncode)
    with open(path, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            if line.startswith("%%BoundingBox:"):
                print("HEADER", " ".join(line.split()[1:5]))
                break
    m = re.search(r"%%HiResBoundingBox:\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", run.stderr + run.stdout)
    if m:
        print("INK", *(float(v) - ORIGIN for v in m.groups()))
    else:
        print("GS", (run.stderr + run.stdout).replace("\n", " | "))


def ai(source, target):
    run = subprocess.run(["pstoedit", "-q", "-f", "ps2ai", source, target], capture_output=True, text=True)
    print("RC", run.returncode)
    if run.returncode != 0:
        print(run.stderr)


def points(source):
    import ezdxf
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "points.dxf")
        run = subprocess.run(["pstoedit", "-q", "-f", "dxf", source, target], capture_output=True, text=True)
        if run.returncode != 0:
            print("RC", run.returncode, run.stderr)
            return
        doc = ezdxf.readfile(target)
        scale = 25.4
        for e in doc.modelspace():
            if e.dxftype() == "POLYLINE":
                print("PATH")
                for v in e.vertices:
                    print(v.dxf.location[0] * scale, v.dxf.location[1] * scale)
            elif e.dxftype() == "LINE":
                print("PATH")
                print(e.dxf.start[0] * scale, e.dxf.start[1] * scale)
                print(e.dxf.end[0] * scale, e.dxf.end[1] * scale)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "bbox":
        bbox(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "ai":
        ai(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "points":
        points(sys.argv[2])
    else:
        sys.exit(2)
