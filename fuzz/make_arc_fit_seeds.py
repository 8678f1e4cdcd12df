#!/usr/bin/env python3
"""Writes the seeds of the arc-fitting buffer target into fuzz/corpus/arc_fit/
(layout: see arc_fit_inputs.h): made here from circles, arcs, zigzags and
numbers that are not numbers."""
import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "arc_fit")


def head(flags, tolerance, fail_after=0):
    return bytes([flags]) + struct.pack("<f", tolerance) + bytes([fail_after])


def rec(kind, x, y, z):
    return bytes([kind]) + struct.pack("<fff", x, y, z)


def run(points, depth=1.0):
    out = rec(11, points[0][0], points[0][1], 0.0)
    for x, y in points:
        out += rec(12, x, y, depth)
    return out


def put(name, data):
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


circle = [(30 + 5 * math.cos(i * math.pi / 36), 5 * math.sin(i * math.pi / 36)) for i in range(73)]
put("circle_72_type5.bin", head(2, 0.01) + run(circle))
put("circle_72_vhf.bin", head(1, 0.01) + run(circle))
gentle = [(500 * math.cos(0.2 + i * 0.001745), 500 * math.sin(0.2 + i * 0.001745)) for i in range(1000)]
put("gentle_arc_1000.bin", head(2, 0.01) + run(gentle))
put("zigzag.bin", head(1, 0.05) + run([(i * 2.0, (i % 2) * 3.0) for i in range(12)]))
odd = run(circle[:10]) + rec(12, float("nan"), 1, 1) + rec(12, 1e38, -1e38, 1) + rec(12, 1e38, -1e38, 1)
odd += rec(12, float("inf"), 0, 1) + rec(12, 3, 3, 1) * 4 + rec(0, 0, 0, 0) + rec(77, 1, 2, 3)
put("not_numbers_huge_repeats.bin", head(3, 0.01) + odd)
put("status_after_three_calls.bin", head(2, 0.01, 3) + run(circle))
put("collinear_then_rapids.bin", head(0, 0.02) + run([(i * 1.0, i * 2.0) for i in range(8)]) + run([(5, 5), (6, 5)]))
put("tolerance_not_a_number.bin", head(2, float("nan")) + run(circle[:20]))
