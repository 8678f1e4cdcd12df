#!/usr/bin/env python3
# Writes the seeds of the composed cut target (fuzz/corpus/composed_cut):
# a 4-corner contour near 56 x 56 mm, depth 4, tip radius 1.5, with passes
# (1 per pass, ramp 15 degrees), a tab (width 3, height 1) and a tangential
# lead in every order of one, two or three steps; and a seven-corner
# clockwise contour with fixed steps, a tab and a ramp lead. Byte layout in
# composed_cut_inputs.h. An order whose program still breaks a rule goes to
# fuzz/findings/composed_cut instead (not replayed) until it is mended.
import itertools
import os

root = os.path.dirname(os.path.abspath(__file__))
here = os.path.join(root, "corpus", "composed_cut")
findings = os.path.join(root, "findings", "composed_cut")
os.makedirs(here, exist_ok=True)
# Orders whose programs still break a rule (none at present).
FINDINGS = set()

def contour(corners, clockwise, depth, tip, radii):
    data = bytes([(corners - 3) | (0x80 if clockwise else 0)])
    data += bytes([round((depth - 0.5) / 7.5 * 255), round((tip - 0.25) / 2.75 * 255)])
    for r in radii:
        data += bytes([round((r - 10) / 40 * 255), 0])
    return data

def steps(order, depth, passes_letter=1, lead_kind=0, lead_side=1):
    data = b""
    for step in order:
        if step == "P":
            data += bytes([passes_letter, round((1 / depth - 0.1) / 0.9 * 255), 30, 0])
        elif step == "T":
            # width 3; height byte 57 (about 1 of 4), segment 57 % corners; share 0.5
            data += bytes([2, 128, 57, 128])
        else:
            data += bytes([3 | (4 if lead_side == 2 else 0), lead_kind, 85, 170])
    return data + b"\x00"

square = contour(4, False, 4, 1.5, [40, 40, 40, 40])
for n in range(1, 4):
    for order in itertools.permutations("PTL", n):
        name = "".join(order)
        with open(os.path.join(findings if name in FINDINGS else here, "square_" + name + ".bin"), "wb") as f:
            f.write(square + steps(order, 4))

star = contour(7, True, 3, 1, [30, 45, 25, 40, 35, 45, 20])
for name, order, kind in (("star_TPL_ramp", "TPL", 2), ("star_LTP_arcs", "LTP", 1), ("star_PT_fixed", "PT", 0)):
    with open(os.path.join(here, name + ".bin"), "wb") as f:
        f.write(star + steps(order, 3, passes_letter=5, lead_kind=kind, lead_side=2))
