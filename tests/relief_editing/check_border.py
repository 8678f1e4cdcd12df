#!/usr/bin/python3
"""Recomputes a relief border with numpy.

  check_border.py IN OUT EDGE HEIGHT WIDTH ZEROFLAG
      OUT must be IN padded by r = max(1, round(WIDTH / X step)) cells on
      every side: EDGE J numpy's edge padding, N constant padding at
      HEIGHT (mm; 16-bit reliefs: the cell round((HEIGHT - Z origin when
      ZEROFLAG is 1) / Z unit) within -32766 .. 32767); the X and Y origins
      lowered by r steps of their own axis; with N the header's lowest and
      highest value widened to the border's. Every other header byte kept.

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np


def field(raw, fmt, at):
    return np.frombuffer(raw, fmt, 1, at)[0]


def main(src, out, edge, height, width, zero_flag):
    a_raw, b_raw = open(src, "rb").read(), open(out, "rb").read()
    is_float = a_raw[1] == 10
    dtype = "<f4" if is_float else "<i2"
    rows, cols = int(field(a_raw, "<u2", 2)), int(field(a_raw, "<u2", 4))
    step_x, step_y = field(a_raw, "<f4", 10), field(a_raw, "<f4", 14)
    z_unit, origin_z = field(a_raw, "<f4", 18), field(a_raw, "<f4", 30)
    r = max(1, int(np.round(width / np.float64(step_x))))
    a = np.frombuffer(a_raw, dtype, rows * cols, 128).reshape(rows, cols)
    if edge == "J":
        want = np.pad(a, r, mode="edge")
    else:
        if is_float:
            fill = np.float32(height)
        else:
            h = np.float32(height)
            if zero_flag:
                h = np.float32(h - origin_z)
            fill = np.int16(np.clip(np.round(np.float64(h) / np.float64(z_unit)), -32766, 32767))
        want = np.pad(a, r, mode="constant", constant_values=fill)
    problems = []
    if len(b_raw) != 128 + want.size * want.itemsize:
        problems.append(f"size {len(b_raw)}, want {128 + want.size * want.itemsize}")
    else:
        got = np.frombuffer(b_raw, dtype, want.size, 128).reshape(want.shape)
        for rr, cc in np.argwhere(got != want)[:20]:
            problems.append(f"row {rr} column {cc}: {got[rr, cc]} != {want[rr, cc]}")
    want_head = bytearray(a_raw[:128])
    want_head[2:4] = np.uint16(rows + 2 * r).tobytes()
    want_head[4:6] = np.uint16(cols + 2 * r).tobytes()
    want_head[22:26] = np.float32(field(a_raw, "<f4", 22) - np.float32(r) * step_x).tobytes()
    want_head[26:30] = np.float32(field(a_raw, "<f4", 26) - np.float32(r) * step_y).tobytes()
    if edge != "J":
        if is_float:
            want_head[34:38] = np.float32(min(field(a_raw, "<f4", 34), fill)).tobytes()
            want_head[38:42] = np.float32(max(field(a_raw, "<f4", 38), fill)).tobytes()
        else:
            want_head[6:8] = np.int16(min(int(field(a_raw, "<i2", 6)), int(fill))).tobytes()
            want_head[8:10] = np.int16(max(int(field(a_raw, "<i2", 8)), int(fill))).tobytes()
    # The row table is never read from a file.
    for at in range(128):
        if 51 <= at < 55:
            continue
        if b_raw[at] != want_head[at]:
            problems.append(f"header byte {at}: {b_raw[at]} != {want_head[at]}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]),
                  sys.argv[6] == "1"))
