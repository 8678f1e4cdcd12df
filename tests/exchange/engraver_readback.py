#!/usr/bin/env python3
"""Reads the exchange files of the macro and laser-engraver formats by their
published layouts, independently of the program, and prints one line per
item:

  mcr FILE   "head ok" / "tail ok" for the fixed blocks, "LI x1 y1 x2 y2"
             per line entry, "YC n" per layer line; fails on any other line
  mv3 FILE   13-byte records: "type x y z" (x, y, z as %.4f)
  dig FILE   30-byte records: "G x y start" in 0.01 mm (integers), "#" the
             end record; fails when bytes 9-28 are not zero or the size is
             no multiple of 30
  dot3 FILE  "head NAME", then one command per line ("EAO 0 0", "DA 10 5.5 0",
             "EA 1 2"), "trailer"; fails on a command not led by 1C C7
"""
import struct
import sys

MCR_HEAD = ["UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;", "LW,  0;"]
MCR_TAIL = ["PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"]


def number(text):
    text = text.strip()
    if text.endswith(";"):
        text = text[:-1]
    value = float(text)
    # The written form: no trailing zeros of the decimals, no bare point.
    if "." in text:
        assert not text.endswith("0") and not text.endswith("."), text
    return value


def mcr(data):
    assert data.endswith(b"\r\n"), "lines end with CR LF"
    lines = data.decode("ascii").split("\r\n")[:-1]
    assert lines[:6] == MCR_HEAD, lines[:6]
    print("head ok")
    at = 6
    while at < len(lines) and lines[at] not in MCR_TAIL[:1]:
        line = lines[at]
        if line.startswith("LI, "):
            x1, y1 = line[4:].split(", ")
            second = lines[at + 1]
            assert second.startswith("    ") and not second.startswith("     "), second
            x2, y2 = second[4:].split(", ")
            print("LI %g %g %g %g" % (number(x1), number(y1), number(x2), number(y2)))
            at += 2
        elif line.startswith("YC,  "):
            assert line.endswith(";")
            print("YC %d" % int(line[5:-1]))
            at += 1
        else:
            raise SystemExit("unexpected line %r" % line)
    assert lines[at:] == MCR_TAIL, lines[at:]
    print("tail ok")


def mv3(data):
    assert len(data) % 13 == 0, len(data)
    for at in range(0, len(data), 13):
        t, x, y, z = struct.unpack_from("<Bfff", data, at)
        print("%d %.4f %.4f %.4f" % (t, x, y, z))


def dig(data):
    assert len(data) % 30 == 0, len(data)
    for at in range(0, len(data), 30):
        letter = data[at:at + 1]
        x, y = struct.unpack_from("<ii", data, at + 1)
        assert data[at + 9:at + 29] == bytes(20), "bytes 9-28 are zero"
        if letter == b"#":
            assert x == 0 and y == 0 and data[at + 29] == 0
            print("#")
        else:
            assert letter == b"G", letter
            print("G %d %d %d" % (x, y, data[at + 29]))


def dot3(data):
    trailer = b"\x1c\xa3" + b"0" + b"\x1c\xff\x1a\r\n"
    assert data[:3] == b"\xc23 ", data[:3]
    assert data.endswith(trailer)
    body = data[3:-len(trailer)]
    parts = body.split(b"\x1c\xc7")
    print("head " + parts[0].decode("ascii"))
    for command in parts[1:]:
        text = command.decode("ascii")
        words = text.split(" ")
        assert words[0] in ("EAO", "DA", "EA"), text
        for w in words[1:]:
            number(w)
        print(text)
    print("trailer")


def main():
    kind, name = sys.argv[1], sys.argv[2]
    with open(name, "rb") as f:
        data = f.read()
    {"mcr": mcr, "mv3": mv3, "dig": dig, "dot3": dot3}[kind](data)


if __name__ == "__main__":
    main()
