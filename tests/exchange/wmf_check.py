#!/usr/bin/env python3
"""The polylines and polygons wmf2svg (libwmf-bin) reads from a metafile.

  wmf_check.py FILE.wmf

Prints "PATH" before each contour and one line "x y" per point, in the SVG
units wmf2svg maps the metafile onto, in the order of the file: the points
of a polyline or a polygon as the record holds them; each subpath
("M ... Z") of a path made only of straight pieces (a polypolygon). Other elements (curves, text, pictures) are not printed.
Exit code 0, or 1 with wmf2svg's words when it failed.
"""
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


def numbers(text):
    return [float(v) for v in re.findall(NUMBER, text)]


def pairs(values):
    return [(values[i], values[i + 1]) for i in range(0, len(values) - 1, 2)]


def main(path):
    with tempfile.NamedTemporaryFile(suffix=".svg") as out:
        run = subprocess.run(["wmf2svg", "-o", out.name, path], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        root = ET.parse(out.name).getroot()
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        if tag == "polyline":
            print("PATH")
            for x, y in pairs(numbers(element.get("points", ""))):
                print(x, y)
        elif tag == "polygon":
            print("PATH")
            for x, y in pairs(numbers(element.get("points", ""))):
                print(x, y)
        elif tag == "path":
            d = element.get("d", "")
            if re.search(r"[^MLZ\s\d.,eE+-]", d):
                continue  # curves: no polypolygon
            for sub in re.findall(r"M([^M]*)", d):
                print("PATH")
                for x, y in pairs(numbers(sub.replace("Z", " "))):
                    print(x, y)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
