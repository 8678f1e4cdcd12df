#!/usr/bin/python3
"""The anchor of bench/layer_hatching_bench.cpp: shapely hatching the slice
polygons the bench wrote, layer by layer as the program hatches them: the
band of a layer is the even-odd region of its own slice's rings and the next
slice's, hatched by parallel lines at the layer's spacing and angle.

Usage: layer_hatching_shapely.py SLICES.TXT ROUNDS
Prints the best time in milliseconds and the total hatch length.

SLICES.TXT: per layer "L spacing angle-in-degrees", then per ring "C" and
its points "x y", one a line."""
import math
import sys
import time

from shapely import affinity
from shapely.geometry import MultiLineString, Polygon


def read_layers(path):
    layers = []
    ring = None
    with open(path) as f:
        for line in f:
            part = line.split()
            if not part:
                continue
            if part[0] == "L":
                layers.append({"spacing": float(part[1]), "angle": float(part[2]), "rings": []})
            elif part[0] == "C":
                ring = []
                layers[-1]["rings"].append(ring)
            else:
                ring.append((float(part[0]), float(part[1])))
    return layers


def even_odd(rings):
    """The region inside an odd number of rings: pairwise symmetric
    differences, a balanced fold."""
    shapes = [Polygon(r).buffer(0) for r in rings if len(r) >= 3]
    shapes = [s for s in shapes if not s.is_empty]
    if not shapes:
        return None
    while len(shapes) > 1:
        shapes = [shapes[k].symmetric_difference(shapes[k + 1]) if k + 1 < len(shapes) else shapes[k]
                  for k in range(0, len(shapes), 2)]
    return shapes[0]


def hatch(region, spacing, angle):
    turned = affinity.rotate(region, -angle, origin=(0, 0))
    x0, y0, x1, y1 = turned.bounds
    lines = []
    y = y0 + spacing / 2
    while y < y1:
        lines.append(((x0 - 1, y), (x1 + 1, y)))
        y += spacing
    if not lines:
        return 0.0
    cut = turned.intersection(MultiLineString(lines))
    return affinity.rotate(cut, angle, origin=(0, 0)).length


def run(layers):
    total = 0.0
    for i, layer in enumerate(layers):
        if not layer["rings"]:
            continue
        rings = list(layer["rings"])
        for later in layers[i + 1:]:
            if later["rings"]:
                rings += later["rings"]
                break
        region = even_odd(rings)
        if region is not None:
            total += hatch(region, layer["spacing"], layer["angle"])
    return total


def main():
    layers = read_layers(sys.argv[1])
    rounds = int(sys.argv[2])
    best = math.inf
    total = 0.0
    for _ in range(rounds):
        start = time.process_time()
        total = run(layers)
        best = min(best, time.process_time() - start)
    print(f"{best * 1000:.2f} {total:.1f}")


if __name__ == "__main__":
    main()
