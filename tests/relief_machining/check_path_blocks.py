#!/usr/bin/env python3
"""Checks a file of collected path layers against its sources, with numpy.

Usage: check_path_blocks.py COLLECTED SOURCE...  (sources in collection order)

Each source of more than 12 records must appear as one block: its records
(without a trailing type-9 record), the head patched (record 0: x, y the
minimum x, y of the points of types 10-12, z the block's record count as a
32-bit integer; record 1: x, y the maximum, z the minimum x; record 3: y
the minimum y), then exactly one type-9 record. Sources of 12 records or
fewer must be absent. Prints what differs and exits 1.
"""
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    return np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)


def main():
    collected = read(sys.argv[1])
    at = 0
    problems = []
    for path in sys.argv[2:]:
        src = read(path)
        if len(src) <= 12:
            continue
        body = src[:-1] if src[-1]["type"] == 9 else src
        n = len(body)
        block = collected[at : at + n]
        if len(block) != n:
            problems.append(f"{path}: block cut short")
            break
        points = body[(body["type"] >= 10) & (body["type"] <= 12)]
        want = body.copy()
        if len(points):
            want[0]["x"], want[0]["y"] = points["x"].min(), points["y"].min()
            want[1]["x"], want[1]["y"] = points["x"].max(), points["y"].max()
            want[1]["z"] = points["x"].min()
            want[3]["y"] = points["y"].min()
        head_count = np.frombuffer(block[0:1].tobytes()[9:13], dtype="<i4")[0]
        if head_count != n:
            problems.append(f"{path}: head count {head_count}, block {n}")
        want_no_count = want.copy()
        want_no_count[0]["z"] = 0
        got_no_count = block.copy()
        got_no_count[0]["z"] = 0
        if want_no_count.tobytes() != got_no_count.tobytes():
            problems.append(f"{path}: records differ")
        if at + n >= len(collected) or collected[at + n]["type"] != 9:
            problems.append(f"{path}: no end record after the block")
        at += n + 1
    if at != len(collected):
        problems.append(f"{len(collected) - at} records after the last block")
    if int((collected["type"] == 9).sum()) != sum(1 for p in sys.argv[2:] if len(read(p)) > 12):
        problems.append("end records do not match the blocks")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
