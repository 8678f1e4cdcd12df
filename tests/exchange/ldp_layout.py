#!/usr/bin/env python3
"""The bytes of a laser-driver project (".LDP") built from a description.

Usage: ldp_layout.py DESCRIPTION.json EXPECTED.LDP

The description names the output name, the point records, the tool
entries and the closing count T; the file is laid out field by field with
struct, as the format's table gives it, to compare with what TORV wrote."""
import json
import struct
import sys


def pstring(text, size):
    data = text.encode("latin-1")[: size - 1]
    return bytes([len(data)]) + data + b" " * (size - 1 - len(data))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        d = json.load(f)
    tools = d["tools"]
    out = bytearray()
    header = pstring("LDRIVER-Projekt-Datei", 22) + bytes(10) + struct.pack("<HHHH", 1, 1, len(tools), len(tools))
    assert len(header) == 40
    out += header
    out += pstring(d["name"], 14)
    out += struct.pack("<I", len(d["points"]))
    for t, x, y, z in d["points"]:
        out += struct.pack("<Bfff", t, x, y, z)
    trailer = bytes(1) + struct.pack("<III", 0, 0, 0) + bytes([4]) + b"TORV" + bytes(14)
    assert len(trailer) == 32
    out += trailer
    for e in tools:
        entry = struct.pack("<9f", e["shank"], e["tip"], e["ball"], e["feedXY"], e["plunge"], e["clearance"],
                            e["radius"], e["speed"], e["life"])
        entry += bytes(4) + struct.pack("<hh", e["angle"], e["station"]) + bytes(4)
        entry += struct.pack("<II", e["first"], e["count"]) + struct.pack("<4f", *d["layout"])
        entry += pstring(e["name"], 22)
        entry += struct.pack("<fI", e["length"], e["colour"]) + bytes(5)
        entry += struct.pack("<4f", *d["layout"]) + bytes(1) + struct.pack("<h", e["feedZ"]) + bytes(2)
        assert len(entry) == 128, len(entry)
        out += entry
    out += struct.pack("<%dH" % (d["T"] + 1), *range(d["T"] + 1))
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
