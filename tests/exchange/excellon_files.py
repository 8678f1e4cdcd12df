#!/usr/bin/env python3
"""Writes Excellon drill files from the format's public description into the
folder given: a header (M48) with the unit line (INCH or METRIC with ,TZ or
,LZ) and a
tool table (T<n>C<diameter>), "%" ending the header, then per tool its
select line and hole lines with modal coordinates (an axis that keeps its
value is left out), and M30. Coordinates are integers with trailing zeros
kept (TZ) or leading zeros kept (LZ), 2.4 inches or 3.3 millimetres, or
decimals with a point.

usage: excellon_files.py FOLDER
"""
import random
import sys
from pathlib import Path


def holes(rng, count, low, high):
    out = []
    x = y = None
    for _ in range(count):
        nx = round(rng.uniform(low, high), 3)
        ny = round(rng.uniform(low, high), 3)
        # Every third hole keeps one axis of the one before.
        if out and rng.random() < 0.33:
            if rng.random() < 0.5:
                nx = x
            else:
                ny = y
        out.append((nx, ny))
        x, y = nx, ny
    return out


def write(path, unit, form, tools, rng, zeros="TZ"):
    lines = ["M48", f"{unit},{zeros}"]
    for number, diameter, _ in tools:
        lines.append(f"T{number}C{diameter:.3f}")
    lines.append("%")
    for number, _, points in tools:
        lines.append(f"T{number}")
        px = py = None
        for x, y in points:
            text = ""
            if x != px:
                text += "X" + form(x)
            if y != py:
                text += "Y" + form(y)
            lines.append(text or "X" + form(x))
            px, py = x, y
    lines.append("M30")
    Path(path).write_text("\r\n".join(lines) + "\r\n")


def inch_tz(value_mm):
    # 2.4 format, leading zeros left out: the integer of ten-thousandths.
    return str(int(round(value_mm / 25.4 * 10000)))


def metric_tz(value_mm):
    # 3.3 format: the integer of thousandths of a millimetre.
    return str(int(round(value_mm * 1000)))


def leading_zeros_kept(count):
    # Six digits (2.4 or 3.3) with leading zeros, trailing zeros left out.
    sign = "-" if count < 0 else ""
    return sign + (f"{abs(count):06d}".rstrip("0") or "0")


def inch_lz(value_mm):
    return leading_zeros_kept(int(round(value_mm / 25.4 * 10000)))


def metric_lz(value_mm):
    return leading_zeros_kept(int(round(value_mm * 1000)))


def metric_decimal(value_mm):
    return f"{value_mm:.3f}"


def main():
    folder = Path(sys.argv[1])
    rng = random.Random(20261215)
    tools = [(1, 0.8, holes(rng, 25, -40.0, 90.0)), (2, 1.0, holes(rng, 15, 0.0, 60.0)), (5, 3.2, holes(rng, 4, 5.0, 50.0))]
    write(folder / "inch_tz.ncd", "INCH", inch_tz, tools, rng)
    write(folder / "metric_tz.ncd", "METRIC", metric_tz, tools, rng)
    write(folder / "metric_decimal.ncd", "METRIC", metric_decimal, tools, rng)
    write(folder / "inch_lz.ncd", "INCH", inch_lz, tools, rng, "LZ")
    write(folder / "metric_lz.ncd", "METRIC", metric_lz, tools, rng, "LZ")


if __name__ == "__main__":
    main()
