#!/usr/bin/env python3
"""Writes the small seed files of the picture, message, picture table,
font index and font file fuzz targets into fuzz/corpus/. The pictures are
made here (BMP, GIF) and by cjpeg from a picture made here (JPEG); the
project files' archives are made here ("-lh0-") and by jlha ("-lh5-")."""
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(data)


def colour(x, y):
    return (x * 60) % 256, (y * 90) % 256, ((x + y) * 40) % 256


def bmp(width, height, bits):
    """An uncompressed BMP file, rows from the bottom, padded to 4 bytes."""
    palette = b""
    if bits <= 8:
        palette = b"".join(bytes((i * 7 % 256, i * 3 % 256, i, 0)) for i in range(1 << bits))
    rows = []
    for y in reversed(range(height)):
        if bits == 1:
            row = bytearray((width + 7) // 8)
            for x in range(width):
                if (x + y) % 2:
                    row[x // 8] |= 0x80 >> (x % 8)
        elif bits == 8:
            row = bytearray((x * 5 + y * 11) % 256 for x in range(width))
        else:
            row = bytearray()
            for x in range(width):
                r, g, b = colour(x, y)
                row += bytes((b, g, r)) + (b"\xff" if bits == 32 else b"")
        row += b"\0" * (-len(row) % 4)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    offset = 14 + 40 + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    return head + info + palette + pixels


def gif(width, height):
    """A GIF with a 4-colour table; a clear code before every two pixels keeps
    the codes 3 bits wide."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    out += bytes((0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    codes = []
    pixels = [(x + 2 * y) % 4 for y in range(height) for x in range(width)]
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(4)
        codes.append(p)
    codes.append(5)
    bits = 0
    count = 0
    data = bytearray()
    for c in codes:
        bits |= c << count
        count += 3
        while count >= 8:
            data.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 255)
    out += b"\x02"
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes((len(block),)) + bytes(block)
    return out + b"\x00\x3b"


def jpeg(width, height, *options):
    ppm = b"P6 %d %d 255\n" % (width, height)
    ppm += b"".join(bytes(colour(x, y)) for y in range(height) for x in range(width))
    with tempfile.NamedTemporaryFile(suffix=".ppm") as f:
        f.write(ppm)
        f.flush()
        return subprocess.run(["cjpeg", *options, f.name], check=True, stdout=subprocess.PIPE).stdout


def picture_table(pictures):
    """The picture table of ui/pictures.h: head, directory, pictures. The
    offsets count from the last directory entry, which holds the end."""
    out = b"\0" * 7 + struct.pack("<i", len(pictures))
    offset = 44
    for name, data in pictures:
        out += bytes((len(name),)) + name.encode().ljust(39, b" ") + struct.pack("<i", offset)
        offset += len(data)
    out += b"\0" * 40 + struct.pack("<i", offset)
    return out + b"".join(data for _, data in pictures)


def message_file(texts):
    return b"".join(t.encode("cp850").ljust(40, b" ")[:40] + b"\r\n" for t in texts)


def font_index(names):
    """File name slots (13 bytes), then font name slots (33 bytes): the font name is the file's stem."""
    out = struct.pack("<h", len(names) + 1)
    out += b"".join(bytes((len(n),)) + n.encode().ljust(12, b"\0") for n in names)
    return out + b"".join(bytes((len(n) - 4,)) + n[:-4].encode().ljust(32, b"\0") for n in names)


def records(*recs):
    """Vector records (type, x, y, z) as a vector file."""
    return b"".join(struct.pack("<Bfff", t, x, y, z) for t, x, y, z in recs)


def curve_seeds():
    """Seeds of the curve conversion: an options byte, then a vector file."""
    pi = 3.14159265
    put("curves", "arcs.bin", bytes([2 | (3 << 2)]) + records(
        (11, 0, 0, 0), (13, 5, -pi / 2, 2 * pi - 0.002), (20, 2, 1, 0), (21, 0, pi, 0), (10, 3, 3, 0)))
    put("curves", "through_points.bin", bytes([1 | (5 << 2)]) + records(
        (11, 0, 0, 0), (12, 0, 0, -1), (17, -3, 0, 0), (18, 5, 5, 0), (18, 10, 0, 0), (18, 10, 0, 0),
        (18, 15, 4, 0), (17, 18, 4, 0), (10, 20, 0, 0)))
    put("curves", "bezier_builder.bin", bytes([0]) + records(
        (1, 0, 0, 0), (5, 9, 9, 0), (11, 1, 1, 0), (14, 1, 5, 0), (15, 5, 5, 0), (16, 5, 1, 0),
        (25, 6, 2, 0), (25, 7, 0, 0), (26, 8, 3, 0), (27, 0, 0, 0), (128, 7, 0, 0), (9, 0, 0, 0)))
    put("curves", "unbalanced.bin", bytes([3 | (20 << 2)]) + records(
        (18, 1, 1, 0), (17, 2, 2, 0), (17, 3, 3, 0), (21, 0, 1, 0), (11, 0, 0, 0), (17, 1, 0, 0),
        (18, 1, 1, 0)))


def points(*recs):
    """Point records (type, x, y) as a point file."""
    return b"".join(struct.pack("<Bff", t, x, y) for t, x, y in recs)


def profile_curve_seeds():
    """Seeds of the profile curve readers: a byte choosing the extension
    (bits 0-2: PLI, LG1, H2R, TMP, pli, lg1, tmp, DAT) and the editor kind
    (bits 3-4: 0, 1, 3), then the curve file."""
    params = [(135, 7, 1), (136, 2, 5), (137, 0, 45), (139, 0, 0)]
    curve = [(11, 0, 0), (10, 1, 1), (10, 5, 2)]
    put("profile_curves", "pli_with_params.bin", bytes([0]) + points(*params, *curve))
    put("profile_curves", "pli_wrong_kind.bin", bytes([0 | (1 << 3)]) + points(*params, *curve))
    put("profile_curves", "pli_old_format.bin", bytes([0]) + points((135, 6, 1), (136, 9, 9), *curve))
    put("profile_curves", "lg1_params_inside.bin", bytes([1 | (2 << 3)]) + records(
        (135, 7, 1, 0), (11, 0, 0, 0), (136, 2, 5, 0), (10, 1, 1, 0), (138, 0, -45, 0), (10, 5, 2, 0)))
    put("profile_curves", "h2r_plain.bin", bytes([2]) + points(*curve))
    put("profile_curves", "tmp_pen_up.bin", bytes([3]) + records(
        (11, 0, 0, 0), (10, 3, 0, -10000), (10, 4, 1, 0), (12, 6, 1, 2)))
    put("profile_curves", "lower_case_pli.bin", bytes([4]) + points(*curve))
    put("profile_curves", "lg1_long.bin", bytes([5]) + records(
        *[(11 if i == 0 else 10, i * 0.5, i % 3, 0) for i in range(2100)]))
    put("profile_curves", "pli_zero_length.bin", bytes([0]) + points((11, 0, 1), (10, 0, 2)))
    put("profile_curves", "pli_backwards.bin", bytes([0]) + points((11, 5, 1), (10, 2, 2), (10, -1, 0)))
    put("profile_curves", "tmp_not_a_number.bin", bytes([6]) + records(
        (11, 0, 0, 0), (10, float("nan"), 1, 0), (10, 2, float("inf"), 0)))
    put("profile_curves", "dat_any.bin", bytes([7]) + points(*curve))


def operation_fetch_seeds():
    """Seeds of the recompute's fetch: operation list files."""
    def square(x, z):
        return [(11, x, 0, z), (10, x + 4, 0, 0), (10, x + 4, 4, 0), (10, x, 4, 0), (10, x, 0, 0)]
    put("operation_fetch", "plain_then_operation.bin", records(*square(0, 0), *square(5, -1001)))
    put("operation_fetch", "unjoined_starts.bin", records(*square(0, -1001), *square(5, -1001), *square(9, -1002)))
    put("operation_fetch", "chain_with_pen_up.bin", records(
        (11, 0, 0, -1007), (10, 4, 0, 0), (10, 4, 4, 0), (10, 8, 8, -10000), (10, 9, 9, 0), *square(20, -1003)))
    put("operation_fetch", "other_types_inside.bin", records(
        (1, 0, 0, 0), (5, 9, 9, 0), (11, 0, 0, -1001), (128, 3, 0, 0), (12, 1, 1, 4), (13, 2, 0, 1),
        (10, 2, 2, 0), (150, 0, 0, 0)))
    put("operation_fetch", "plain_between.bin", records(*square(0, -1001), *square(5, -1), *square(9, -1001)))
    put("operation_fetch", "numbers_out_of_range.bin", records(
        *square(0, -33000), *square(5, float("nan")), *square(9, float("-inf")), *square(12, -1000.4),
        *square(15, -32999.4)))
    put("operation_fetch", "torn_last_record.bin", records(*square(0, -1001)) + b"\x0b\x00\x00\x80")
    put("operation_fetch", "empty.bin", b"")


def font(glyphs, pair_table=False, starts=None):
    """A ".HZE" font: the 1661-byte header, the glyph code of the codes in
    order and, when asked, a kerning pair table; starts replaces entries of
    the start table (code: start)."""
    code = b""
    table = b""
    for ch in range(32, 257):
        start = (starts or {}).get(ch, len(code))
        table += struct.pack("<iH", start, 500 if ch < 256 else 0)
        code += glyphs.get(ch, b"")
    real = b"\x9c" + b"\0" * 5
    head = b"\x07Mar-vek" + real + b"\x01" + b"\x08KeinName".ljust(33, b"\0") + table
    head += b"\0" * 256 + b"\0" + real
    assert len(head) == 1661
    pairs = bytes((i * 7) % 256 for i in range(6401)) if pair_table else b""
    return head + code + pairs


def short_op(op, x, y):
    return struct.pack("<Bhh", op, int(round(x * 100)), int(round(y * 100)))


def float_op(op, x, y):
    return struct.pack("<Bff", op, x, y)


def glyph_codes():
    """Glyph code of three kinds: lines, an arc and a circle, curves."""
    pi = 3.14159265
    lines = short_op(11, 0, 0) + short_op(10, 5, 10) + short_op(10, 10, 0)
    arcs = short_op(11, 0, 0) + struct.pack("<Bfff", 13, 3, pi, 2 * pi - 0.01) + struct.pack("<BHHH", 8, 200, 0, 9000)
    curves = (float_op(126, 0, 0) + float_op(125, 0, 5) + float_op(124, 5, 5) + float_op(123, 5, 0)
              + short_op(17, -1, 0) + short_op(18, 2, 2) + short_op(18, 4, 0) + short_op(18, 6, 2)
              + short_op(17, 8, 2) + short_op(25, 7, 7) + short_op(25, 8, 8) + short_op(26, 9, 0)
              + short_op(128, 2, 0) + float_op(127, 1, 1))
    return lines, arcs, curves


def font_seeds():
    """Seeds of the font file reader."""
    lines, arcs, curves = glyph_codes()
    put("font_file", "lines.hze", font({ord("A"): lines, ord("V"): lines, 255: lines}))
    put("font_file", "arcs_and_curves.hze", font({ord("O"): arcs, ord("S"): curves, 32: curves}, pair_table=True))
    put("font_file", "lying_starts.hze", font({ord("A"): lines, ord("B"): curves, ord("C"): arcs},
                                              starts={ord("C"): 99999, ord("E"): -5}))
    # The font editor's direction check: an 'O' wound the wrong way round and
    # a glyph of more than a thousand records.
    wrong_o = (short_op(11, 0, 0) + short_op(10, 0, 10) + short_op(10, 10, 10) + short_op(10, 10, 0)
               + short_op(10, 0, 0) + short_op(11, 3, 3) + short_op(10, 7, 3) + short_op(10, 7, 7)
               + short_op(10, 3, 7) + short_op(10, 3, 3))
    long_glyph = short_op(11, 0, 0) + b"".join(short_op(10, i / 100, (i % 7) / 2) for i in range(1, 1200))
    put("font_file", "wound_glyphs.hze", font({ord("O"): wrong_o, ord("L"): long_glyph}, pair_table=True))


def lz1(chars, count=None):
    """An ".LZ1" character set: the entry count, 20-byte entries (code, first
    record from 1, record count) and the records behind them; chars is a list
    of (code, records) whose records follow one another."""
    entries = b""
    recs = b""
    n = 0
    for code, rs in chars:
        entries += struct.pack("<HHiiii", code, 0, n + 1, 0, len(rs), 0)
        recs += records(*rs)
        n += len(rs)
    return struct.pack("<i", len(chars) if count is None else count) + entries + recs


def lz1_seeds():
    """Seeds of the ".LZ1" reader."""
    a = [(11, 0.5, 0, 0), (10, 3, 10, 0), (10, 5.5, 0, 0), (11, 1.5, 4, 0), (10, 4.5, 4, 0)]
    s = [(11, 5, 8, 0), (15, 6, 10, 0), (14, 2, 9, 0), (14, 1, 6, 0), (14, 5, 3, 0), (14, 4, 0, 0),
         (15, 0, 1, 0)]
    put("lz1", "letters.lz1", lz1([(ord("A"), a), (ord("S"), s), (ord("A"), s), (255, a)]))
    put("lz1", "odd_records.lz1", lz1([(ord("B"), [(11, 0, 0, 0), (12, 9, 9, 0), (10, 2, 2, 0), (13, 1, 0, 3),
                                                   (15, 1, 1, 0), (14, 2, 2, 0), (15, 3, 3, 0)]),
                                       (ord("C"), [(10, 1, 1, 0)])]))
    put("lz1", "short_table.lz1", lz1([(ord("D"), a), (ord("E"), s)], count=300))


def text_line(x, y, height, layer, text=b"TEXT", kind=b"V", outline=0.0):
    """One line of a text job: its 160-byte parameters and a 59-byte placement."""
    params = struct.pack("<ff13sBfBffffBffBf101sH", x, y, b"\x08NORM.HZE", ord("G"), height, kind[0], 1.0, 0.0,
                         0.0, 0.0, 0, outline, 15.0, ord("P"), 1.0, bytes([len(text)]) + text, layer)
    return params + b"\x33" * 59


def text_job(count, lines):
    """A text job: the 379-byte head (line count at byte 35), then the lines."""
    head = bytearray(379)
    head[35:37] = struct.pack("<h", count)
    return bytes(head) + b"".join(lines)


def text_job_seeds():
    """Seeds of the text job reader: a transform byte, then "HS01.TMP"."""
    nan, inf = float("nan"), float("inf")
    put("text_job", "two_layers.bin", bytes([1 | (0 << 1) | (15 << 4)]) + text_job(
        2, [text_line(20, 20, 5, 0), text_line(-4, 7, 2, 3, b"ZWEI", b"B", 1.5)]))
    put("text_job", "lying_count.bin", bytes([0 | (1 << 1) | (3 << 4)]) + text_job(
        300, [text_line(1, 2, 3, 3), text_line(5, 5, 1, 3)[:100]]))
    put("text_job", "odd_fields.bin", bytes([1 | (3 << 1) | (15 << 4)]) + text_job(
        3, [text_line(nan, 0, 1, 0), text_line(0, 0, inf, 0), text_line(9000, -9000, 1e38, 0, b"A" * 100)]))
    put("text_job", "negative_count.bin", bytes([0 | (5 << 1) | (15 << 4)]) + text_job(-3, [text_line(1, 1, 1, 0)]))
    put("text_job", "short_head.bin", bytes([1 | (7 << 1)]) + text_job(5, [])[:200])
    # Values the start-up check repairs, and a line cut after its parameters.
    put("text_job", "bad_values.bin", bytes([2]) + text_job(
        3, [text_line(1, 1, 0.004, 60, b"A", b"Q"), text_line(2, 2, 5, 1, b""), text_line(3, 3, 5, 2, b"C")[:160]]))
    put("text_job", "huge_count.bin", bytes([0]) + text_job(5000, [text_line(1, 1, nan, 0)]))


def text_object_block(h1=5.0, h2=20.0, fonts=(b"G1500010.HZE",) * 3, modes=b"AAAMz"):
    """Parameter block 4: the fit settings, then the fonts by height at 130."""
    block = bytearray(177)
    block[4:9] = modes
    def name(f):
        return (bytes([len(f)]) + f + b"\0" * 12)[:13]
    block[130:177] = struct.pack("<f", h1) + name(fonts[0]) + struct.pack("<f", h2) + name(fonts[1]) + name(fonts[2])
    return bytes(block)


def text_objects_seeds():
    """Seeds of the text object table: a choice byte, block 4, then "HS01.TMP"."""
    nan, inf = float("nan"), float("inf")
    font = b"\x0cG1500010.HZE"
    def line(x, y, h, text=b"TEXT", kind=b"V"):
        params = struct.pack("<ff13sBfBffffBffBf101sH", x, y, font, ord("K"), h, kind[0], 1.0, 30.0,
                             0.0, 0.0, 76, 0.0, 0.0, ord("P"), 15.0, bytes([len(text)]) + text, 1)
        return params + bytes(59)
    three = [line(20, 80, 5), line(20, 60, 8), line(30, 40, 12)]
    put("text_objects", "three_lines.bin", bytes([0b10010000]) + text_object_block() + text_job(3, three))
    put("text_objects", "count_above_4000.bin", bytes([1 | (1 << 2)]) + text_object_block() + text_job(30000, three))
    put("text_objects", "cut_placement.bin", bytes([3 | (2 << 4)]) + text_object_block() +
        text_job(4, three[:2] + [three[2][:160]]))
    put("text_objects", "cut_parameters.bin", bytes([3 | (1 << 2) | 128]) + text_object_block() +
        text_job(3, three[:2] + [three[2][:100]]))
    put("text_objects", "nan_values.bin", bytes([2 | (3 << 2) | (4 << 4) | 128]) +
        text_object_block(nan, inf, (b"X" * 12, b"", b"Y" * 12)) +
        text_job(3, [line(nan, 10, 5), line(10, 10, nan), line(10, 10, 1e38, b"A" * 100)]))
    put("text_objects", "hostile_block.bin", bytes([0 | (2 << 2) | (5 << 4)]) + bytes([0xFF]) * 177 + text_job(2, three[:2]))
    put("text_objects", "empty_job.bin", bytes([0]) + text_object_block() + text_job(0, []))
    put("text_objects", "short_head.bin", bytes([0]) + text_object_block()[:40])


def drawn_line(x, y, height, layer, text=b"Torv", kind=b"V", radius=0.0, width_factor=1.0, font=b"G1500010.HZE",
               text_width=40.0, alignment=90, angle=0.0, direction=b"P"):
    """A text line that can be drawn: 160 bytes of parameters and a stale placement."""
    params = struct.pack("<ff13sBfBffffBffBf101sH", x, y, bytes([len(font)]) + font, ord("K"), height, kind[0],
                         width_factor, text_width, 0.0, 1.0, alignment, radius, angle, direction[0], 10.0,
                         bytes([len(text)]) + text, layer)
    return params + b"\x44" * 59


def text_lines(choice, font_bytes, job):
    """A text lines input: the choice byte, the length of the font, the font, then "HS01.TMP"."""
    return bytes([choice]) + struct.pack("<H", len(font_bytes)) + font_bytes + job


def text_lines_seeds():
    """Seeds of the drawing, extent and conversion passes (bit 0 text frames,
    bits 1-4 the layer of the extent, 15 all)."""
    nan = float("nan")
    every = 15 << 1
    put("text_lines", "three_kinds.bin", text_lines(every, b"", text_job(4, [
        drawn_line(0, 0, 10, 0, b"Frei", b"V"),
        drawn_line(0, 20, 5, 1, b"Breit", b"B", text_width=60),
        drawn_line(0, 40, 8, 2, b"Feld", b"T", text_width=90, alignment=82),
        drawn_line(50, 50, 6, 3, b"Kreis", b"V", radius=30, angle=45)])))
    put("text_lines", "mirrored.bin", text_lines(1 | (2 << 1), b"", text_job(3, [
        drawn_line(10, 10, 12, 2, b"Spiegel", width_factor=-1),
        drawn_line(0, 0, 7, 2, b"Rund", radius=-25, width_factor=-0.8, direction=b"N"),
        drawn_line(5, 5, 4, 1, b"ok")])))
    put("text_lines", "layer_51.bin", text_lines(every, b"", text_job(4, [
        drawn_line(0, 0, 5, 4, b"vor"), drawn_line(0, 10, 5, 51, b"zu hoch"), drawn_line(0, 20, 5, 50, b"nach"),
        drawn_line(0, 30, 5, 65535, b"weit")])))
    put("text_lines", "nan_and_cut.bin", text_lines(1 | every, b"", text_job(5, [
        drawn_line(nan, 0, 5, 0), drawn_line(0, 0, nan, 0), drawn_line(1, 1, 5, 0, b"gut", radius=nan),
        drawn_line(2, 2, 1e4, 0, b"gross", width_factor=1e4), drawn_line(3, 3, 5, 1, b"kurz")[:170]])))
    put("text_lines", "count_5000.bin", text_lines(every, b"", text_job(5000, [
        drawn_line(0, 0, 5, 0, b"eins"), drawn_line(0, 10, 0.001, 0, b"klein"), drawn_line(0, 20, 5, 2, b"zwei")])))
    lines, arcs, curves = glyph_codes()
    hostile = font({ord("A"): lines, ord("O"): arcs, ord("S"): curves, 32: curves}, pair_table=True,
                   starts={ord("E"): 99999, ord("Z"): -5})
    put("text_lines", "own_font.bin", text_lines(every, hostile, text_job(4, [
        drawn_line(0, 0, 10, 0, b"AOS EZ", font=b"NORM.HZE"),
        drawn_line(0, 0, 10, 1, b"SOA", font=b"NORM.HZE", radius=20, kind=b"T", text_width=30),
        drawn_line(0, 0, 10, 2, b"AAA", font=b"NORM.HZE", width_factor=-2),
        drawn_line(0, 0, 10, 3, b"A", font=b"FEHLT.HZE")])))


def exchange(choice, text, job):
    """A plain-text exchange input: the choice byte, the length of "HS05.TMP", the file, then "HS01.TMP"."""
    return bytes([choice]) + struct.pack("<H", len(text)) + text + job


def text_exchange_seeds():
    """Seeds of the plain-text import and export (bit 0 cut, bit 1 strip numbers,
    bit 2 numbered export, bits 3-5 the range)."""
    nan = float("nan")
    put("text_exchange", "numbered_cut.bin", exchange(1 | 2 | 4, b"001:Neu\r\n002:\r\n003:Gr\xfc\xdfe\r\n",
                                                          text_job(2, [text_line(0, 50, 5, 1, b"Alt"),
                                                                       text_line(0, 40, 5, 1, b"")])))
    put("text_exchange", "append_plain.bin", exchange(0, b"A\r\n\r\nB\nC\rD\r\n",
                                                      text_job(1, [text_line(10, 10, 2, 0, b"X")])))
    put("text_exchange", "range_lying_count.bin", exchange(2 | (2 << 3), b"002:Y\r\n003:Z\r\n",
                                                           text_job(300, [text_line(1, 2, 3, 3),
                                                                          text_line(5, 5, 1, 3)[:170]])))
    put("text_exchange", "odd_values.bin", exchange(4 | (5 << 3), b"1000:vier\r\n" + b"x" * 300 + b"\r\n",
                                                    text_job(2, [text_line(nan, 1e38, 1e38, 60, b"\r\n\x01"),
                                                                 text_line(0, 0, 0.001, 0, b"A" * 100)])))
    put("text_exchange", "no_job.bin", exchange(1, b"eins\r\nzwei", b""))


def name_record(t, text, length=None):
    """A tool name record: a length byte (which may lie) and the text in 12 value bytes."""
    raw = bytes([len(text) if length is None else length]) + text.encode()
    return struct.pack("<B12s", t, raw[:12].ljust(12, b"\0"))


def layer_file_seeds():
    """Seeds of the layer file services: the layer count, the current layer and the
    answer to the tool name question (bit 0), missing layer files (bit 1), then a vector file; the duplicate
    seeds are vector files alone."""
    nan = float("nan")
    put("layer_files", "layer_records.bin", bytes([4, 1, 0]) + records(
        (11, 1, 1, 0), (10, 2, 2, 0), (128, 0, 0, 0), (10, 3, 3, 0), (128, 3, 0, 0), (12, 4, 4, -1),
        (128, 51, 0, 0), (11, 5, 5, 0), (128, -4, 0, 0), (10, 6, 6, 0), (128, nan, 0, 0), (10, 7, 7, 0),
        (128, 2.5, 0, 0), (10, 8, 8, 0)))
    put("layer_files", "impossible_values.bin", bytes([51, 50, 0]) + records(
        (1, 1e30, -2e5, 0), (5, float("inf"), nan, 3), (13, 5, 7, -20), (13, 1, 1.14887594e16, -1.14887594e16), (132, 725, 1, 2),
        (133, 4, 101, nan), (157, -1, 2e6, 1e4), (11, float("-inf"), 0, 0), (128, 50, 0, 0), (10, 1, 2, 3)))
    put("layer_files", "tool_names.bin", bytes([6, 0, 1]) + records((128, 2, 0, 0)) +
        name_record(152, "FRAESER 3MM") + name_record(153, "XYZ") + records((128, 4, 0, 0), (11, 0, 0, 0)) +
        name_record(152, "AB", 200) + name_record(153, "C", 255) + name_record(153, "LONE", 9) +
        name_record(152, "", 0) + name_record(153, "D", 1) + records((10, 1, 1, 0)))
    put("layer_files", "single_layer_short_end.bin", bytes([0, 7, 3]) + records(
        (128, 9, 0, 0), (11, 0, 0, 0), (13, 2, 0, 3.14), (10, 1, 0, 0), (19, 0, 0, 1), (10, 1, 1, 0)) + b"\x0b\0\0")
    square = [(11, 0, 0, 0), (10, 10, 0, 0), (10, 10, 10, 0), (10, 0, 10, 0), (10, 0, 0, 0)]
    put("duplicates", "repeated_square.bin", records(
        (1, 0, 0, 0), (5, 10, 10, 0), *square, (128, 1, 0, 0), *square, (11, 0, 0, 0), (10, 10, 0, 0),
        (10, 10, 10, 0), (10, 0, 10, 0), (10, 0, 0.001, 0), *square))
    put("duplicates", "starts_and_arcs.bin", records(
        (11, 3, 3, 0), (11, 0, 0, 0), (13, 2, 0, 3.14), (10, 1, 1, 0), (11, 5, 5, 0), (11, 0, 0, 0),
        (13, 2, 0, 3.14), (10, 1, 1, 0), (11, nan, 0, 0), (10, nan, 1, 0), (11, nan, 0, 0), (10, nan, 1, 0),
        (12, 1, 1, -2)) + b"\x0a\0")
    put("layer_files", "empty_file.bin", bytes([4, 1, 4]))
    put("duplicates", "only_points.bin", records((10, 1, 1, 0), (10, 1, 1, 0), (12, 2, 2, 2)))


def dxf(pairs, eol=b"\r\n"):
    """A DXF file of group code and value pairs."""
    return b"".join(str(code).encode() + eol + (value if isinstance(value, bytes) else str(value).encode()) + eol
                    for code, value in pairs)


def dxf_seeds():
    """Seeds of the DXF reader: a small drawing as ezdxf writes it, a block
    inserting itself, 300 layers, a 1000-character value, a cut file, the
    binary form, garbage, a damaged file and one of blocks only."""
    header = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (9, "$DWGCODEPAGE"), (3, "ANSI_1252"),
              (9, "$EXTMIN"), (10, 0), (20, 0), (30, 0), (9, "$EXTMAX"), (10, 50), (20, 40), (30, 0),
              (9, "$LTSCALE"), (40, 2), (0, "ENDSEC")]
    tables = [(0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LTYPE"), (0, "LTYPE"), (2, "CONTINUOUS"), (73, 0),
              (40, 0), (0, "LTYPE"), (2, "DASHED"), (73, 2), (40, 7.5), (49, 5), (49, -2.5), (0, "ENDTAB"),
              (0, "TABLE"), (2, "LAYER"), (0, "LAYER"), (2, "0"), (6, "CONTINUOUS"), (0, "LAYER"), (2, "Kontur"),
              (6, "DASHED"), (0, "ENDTAB"), (0, "TABLE"), (2, "STYLE"), (0, "STYLE"), (2, "STANDARD"), (3, "txt"),
              (0, "ENDTAB"), (0, "ENDSEC")]
    blocks = [(0, "SECTION"), (2, "BLOCKS"), (0, "BLOCK"), (2, "KREIS"), (10, 1), (20, 1), (30, 0),
              (0, "CIRCLE"), (8, "0"), (10, 1), (20, 1), (40, 5), (0, "ARC"), (8, "Kontur"), (10, 2), (20, 3),
              (40, 2), (50, 0), (51, 90), (0, "ENDBLK"), (0, "ENDSEC")]
    entities = [(0, "SECTION"), (2, "ENTITIES"),
                (0, "LINE"), (8, "Kontur"), (10, 0), (20, 0), (30, 0), (11, 10), (21, 5), (31, 2),
                (0, "POLYLINE"), (8, "Kontur"), (66, 1), (70, 1),
                (0, "VERTEX"), (8, "Kontur"), (10, 0), (20, 0), (42, 1),
                (0, "VERTEX"), (8, "Kontur"), (10, 10), (20, 0),
                (0, "VERTEX"), (8, "Kontur"), (10, 10), (20, 10), (42, -0.5),
                (0, "VERTEX"), (8, "Kontur"), (10, 0), (20, 10), (0, "SEQEND"),
                (0, "INSERT"), (8, "0"), (2, "KREIS"), (10, 20), (20, 10), (41, 2), (42, 1), (50, 30),
                (0, "SOLID"), (8, "Kontur"), (10, 0), (20, 0), (11, 10), (21, 0), (12, 5), (22, 8), (13, 5), (23, 8),
                (0, "TEXT"), (8, "Kontur"), (10, 1), (20, 2), (40, 2.5), (1, b"Gr\xf6\xdfe"), (7, "STANDARD"),
                (72, 1), (73, 2), (11, 5), (21, 2),
                (0, "POINT"), (10, 7), (20, 8), (30, 9), (0, "ENDSEC"), (0, "EOF")]
    put("dxf", "small_r12.dxf", dxf(header + tables + blocks + entities))
    put("dxf", "lf_only.dxf", dxf(header + tables + blocks + entities, b"\n"))
    put("dxf", "self_insert.dxf", dxf([(0, "SECTION"), (2, "BLOCKS"), (0, "BLOCK"), (2, "A"), (10, 0), (20, 0),
                                       (0, "LINE"), (10, 0), (20, 0), (11, 1), (21, 1),
                                       (0, "INSERT"), (2, "A"), (10, 2), (20, 0), (0, "ENDBLK"),
                                       (0, "BLOCK"), (2, "B"), (0, "INSERT"), (2, "A"), (0, "INSERT"), (2, "B"),
                                       (0, "ENDBLK"), (0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"),
                                       (0, "INSERT"), (2, "B"), (10, 5), (20, 5), (0, "EOF")]))
    layers = [(0, "SECTION"), (2, "TABLES")]
    for i in range(300):
        layers += [(0, "LAYER"), (2, "Lage%d" % i), (6, "CONTINUOUS")]
    layers += [(0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES")]
    for i in (0, 255, 256, 299):
        layers += [(0, "LINE"), (8, "Lage%d" % i), (10, i), (20, 0), (11, i), (21, 1)]
    put("dxf", "layers_300.dxf", dxf(layers + [(0, "EOF")]))
    put("dxf", "long_value.dxf", dxf([(0, "SECTION"), (2, "ENTITIES"), (0, "TEXT"), (10, 0), (20, 0), (40, 1),
                                      (1, "W" * 1000), (0, "LINE"), (999, "x" * 1000), (10, 1), (20, 2), (11, 3),
                                      (21, 4), (0, "EOF")]))
    full = dxf(header + tables + blocks + entities)
    put("dxf", "truncated.dxf", full[:len(full) * 2 // 3])
    put("dxf", "binary.dxf", b"AutoCAD Binary DXF\r\n\x1a\x00" + b"\x00\x00SECTION\x00\x02\x00HEADER\x00")
    # Refused and empty imports: bytes that are no DXF, a code line that is
    # no number (line 9), a file of one block that is never inserted.
    garbage = random.Random(74)
    put("dxf", "garbage.dxf", bytes((garbage.randrange(256) if i % 37 != 36 else 10) for i in range(600)))
    put("dxf", "damaged_group_code.dxf", dxf([(0, "SECTION"), (2, "ENTITIES"), (0, "LINE"), (10, 1), ("zehn", 2),
                                              (0, "EOF")]))
    put("dxf", "only_blocks.dxf", dxf([(0, "SECTION"), (2, "BLOCKS"), (0, "BLOCK"), (2, "TEIL"), (10, 0), (20, 0),
                                       (0, "LINE"), (10, 0), (20, 0), (11, 5), (21, 0), (0, "ENDBLK"),
                                       (0, "ENDSEC"), (0, "EOF")]))


def tool_record(name, plunge=1.0, tip=0.5, station=1, colour=3, version=53, angle=30.0):
    """A 140-byte tool record: version, name, plunge depth ... colour at 84."""
    head = struct.pack("<B41s", version, bytes([len(name)]) + name)
    values = struct.pack("<ffffffffff", plunge, 2.0, tip, angle, 0.0, 3.0, 10.0, 5.0, 20000.0, 0.0)
    rest = struct.pack("<hh", station, colour) + bytes(20) + bytes([0, 7]) + bytes(16) + struct.pack("<ff", 12.5, 0.25)
    rec = head + values + rest
    return rec + bytes(140 - len(rec))


def file_note(*lines):
    return b"".join(bytes([len(t)]) + t + bytes(50 - len(t)) for t in (list(lines) + [b""] * 4)[:4])


def tool_file_seeds():
    table = file_note(b"Werkzeuge") + b"".join(tool_record(b"T%d" % n, 0.1 * (n + 1), station=n % 7 + 1,
                                                              version=52 if n % 5 == 0 else 53) for n in range(200))
    put("tool_files", "table.wzb", table)
    put("tool_files", "page.wzb", file_note(b"Seite") + b"".join(tool_record(b"S%d" % n) for n in range(10)))
    put("tool_files", "short_page.wzb", file_note() + b"".join(tool_record(b"K") for n in range(4)) + b"\xee" * 60)
    rows = [(5, b"2"), (250, b"A"), (-1, b"3"), (7, b"E"), (199, b"2"), (200, b"3"), (-300, b"A"), (32767, b"2"),
            (0, b"E"), (-1, b"3")]
    method = struct.pack("<ffff", 3.0, 45.0, 1.0, float("nan")) + b"".join(struct.pack("<hc", i, m) for i, m in rows)
    method += b"KGE"
    tools = b"".join(tool_record(b"M%d" % i, plunge=5000.0 if i == 3 else 1.0) for i in range(10))
    put("tool_files", "method.akv", file_note(b"Methode") + method + bytes(range(107)) + tools)
    put("tool_files", "short_method.akv", (file_note() + method + bytes(range(107)))[:300])


def path_block(layer, station, recs, close=True):
    """A path block as the operations write it: 12 header records, the path, the end record."""
    count = 12 + len(recs) + 1
    head = struct.pack("<Bffi", 1, 0, 0, count) + records((5, 100, 100, 0), (6, 1, 0, 0)) + \
        struct.pack("<Bffi", 7, 1, 0, layer) + records(
            (150, 3, 0.5, 0), (151, 0, 0, 0), (152, 0, 0, 0), (153, 0, 0, 0), (154, 0, 0, 0),
            (155, 0, 0, 2), (156, 10, 1, 5), (157, 18000, 0, station))
    return head + records(*recs) + (records((9, 0, 0, 0)) if close else b"")


def square(x, y, mark=0.0):
    return ((11, x, y, mark), (10, x + 10, y, 0), (10, x + 10, y + 10, 0), (10, x, y + 10, 0), (10, x, y, 0))


def layer_output(choice, table, layers, job):
    """A layer output input: the choice byte, four table entries, four sized layer files, then "HS01.TMP"."""
    data = bytes([choice]) + bytes(table)
    for layer in layers:
        data += struct.pack("<H", len(layer)) + layer
    return data + job


def layer_output_seeds():
    """Seeds of the layer output assembly (bit 0 layer marks, bit 1 tool
    headers, bit 2 a change-station conflict between tools 0 and 1)."""
    nan = float("nan")
    serial = b"Nr\x08" + b"007"
    put("layer_output", "all_layers.bin", layer_output(1, [0, 1, 2, 3], [
        records(*square(0, 0)), records(*square(20, 0)), b"", records(*square(60, 0))],
        text_job(2, [drawn_line(10, 40, 5, 1, serial), drawn_line(10, 60, 5, 2, b"\x08-5")])))
    put("layer_output", "open_block.bin", layer_output(3, [0, 1, 255, 255], [
        records(*square(0, 0)), path_block(1, 2, square(30, 30)) + path_block(1, 2, square(50, 50), False), b"", b""],
        text_job(1, [drawn_line(10, 40, 5, 1, b"weg")])))
    put("layer_output", "lying_counts.bin", layer_output(2, [200, 3, 0, 7], [
        struct.pack("<Bffi", 1, 0, 0, 99999) + records((5, 1, 1, 0), (6, 1, 0, 0)) + b"\x07\x00", b"", b"",
        path_block(3, 4, square(nan, 1), False)],
        text_job(4000, [drawn_line(5, 5, 3, 3, b"\x08" + b"9" * 40)])))
    put("layer_output", "conflict.bin", layer_output(6, [0, 1, 255, 255], [
        records(*square(0, 0)), records(*square(40, 0)), b"", b""], text_job(0, [])))
    put("layer_output", "marked.bin", layer_output(2, [0, 255, 255, 255], [
        records(*square(0, 0), *square(40, 0, -2.0)), b"", b"", b""], text_job(0, [])))
    put("layer_output", "text_only.bin", layer_output(3, [2, 255, 255, 255], [b"", b"", b"", b""],
        text_job(3, [drawn_line(10, 40, 5, 2, b"A\x08" + b"099"), drawn_line(0, 0, 5, 2, b""),
                     drawn_line(10, 80, 5, 2, b"B")])))


def machine_record(machine_type=7, method=3, copies=b"N", mark=0, repeats=0, trace=b"N", shift=0.0, places=0,
                   changer=b"N", life_step=0, surface=b"N"):
    """A machine settings record (4075 bytes): the fields the run reads, the rest zero."""
    r = bytearray(4075)

    def put_at(offset, fmt, *values):
        struct.pack_into("<" + fmt, r, offset, *values)
    put_at(0, "B", machine_type)
    put_at(2, "B", places)
    put_at(271, "ff", 3.0, 10.0)
    put_at(293, "cf", surface, 2.0)
    put_at(303, "fff", 500.0, 400.0, 100.0)
    put_at(335, "cff", b"J", 5.0, 5.0)
    put_at(344, "cffff", b"J", 0.0, 0.0, 0.0, 0.0)
    put_at(365, "4s", b"XYZA")
    put_at(395, "B", method)
    put_at(410, "ffff", 10.0, 10.0, -20.0, 40.0)
    put_at(426, "c", changer)
    put_at(431, "hhf", life_step, 1, -10.0)
    for place in range(99):
        put_at(439 + 24 * place, "ffffff", 100.0 + place, 50.0, -30.0, 100.0 + place, 80.0, 30.0 + place % 7)
    put_at(2853, "B", 1)
    put_at(2854, "fffcc", 10.0, 20.0, 1.5, b"N", b"N")
    put_at(3894, "cffhhBh", copies, 60.0, 40.0, 3, 2, mark, 0)
    put_at(3911, "hccc", repeats, trace, b"N", b"N")
    put_at(3916, "ffB", 30.0, 60.0, 1)
    put_at(3925, "ccc", b"N", b"N", b"J")
    put_at(3932, "c", b"N")
    put_at(3940, "c", b"J")
    put_at(3946, "f", shift)
    return bytes(r)


def machine_run_seeds():
    """Seeds of the machine run: a record, then the job file."""
    job = path_block(1, 3, square(0, 0) + ((12, 5, 5, 0.5), (12, 6, 6, 1.5), (27, 2, 2, 0), (10, 3, 3, 0))) + \
        path_block(2, 5, square(20, 20) + ((133, 1, 1, 0), (156, 4, 0, 0)))
    put("machine_run", "plain.bin", machine_record() + job)
    put("machine_run", "grid_marked.bin", machine_record(copies=b"J", mark=2, trace=b"J") + job)
    put("machine_run", "repeats_changer.bin", machine_record(machine_type=2, repeats=2, places=99, changer=b"J",
                                                             life_step=10, surface=b"J") + job)
    put("machine_run", "second_spindle.bin", machine_record(machine_type=0, shift=80.0, method=1) + job)
    put("machine_run", "torn.bin", machine_record(machine_type=3, mark=9, copies=b"J") + job[:-7])


def vrec(t, x, y, z=0.0):
    """A 13-byte vector record."""
    return struct.pack("<Bfff", t, x, y, z)


def operation(n, x, points=3, z=None):
    """An operation object: its start (z codes the number) and its points."""
    start = -(1000.0 + n) if z is None else z
    return vrec(11, x, 0, start) + b"".join(vrec(10, x + i, i * 2.0) for i in range(1, points + 1))


def list_input(records, store):
    """An input of the operation list target: the list's length, the list, the property store."""
    return struct.pack("<H", len(records)) + records + store


def store_text(lines):
    return b"".join(b"#%06d\r\n%s\r\n" % (n, line) for n, line in lines)


KIND_LINES = [
    b"SCHR\x8eG 0 0 1 10 0 1 0 10 2 5 a 0 0 0.5", b'SPIEGF "A.PLI" 4 2 0 0 1 1 1 0', b'RANDFL "R.PLI" 2 1 4 0',
    b'STRECK "S.PLI" 1 4 0 0', b"LINIEA 4 0 0 10 10 1 2 2", b'RELIEF "B.HRL" 0 0 0 1 1 1 0 4',
    b"ELLIPS 0.1 10 10 4", b"VERLAU 1 2 4", b'KOZYLI "K.PLI" 0.5 0 0 10 0 4', b'LINVER "A.PLI" "B.PLI" 0 4',
    b"SURFA2 1 0.1 0 0 1 1 0 5 0 4", b'GITTER "#Rad003.000" 5 0 2 2 0 2 0 4', b'LINGRA "L.PLI" 1 4 0 3',
    b'SURFA3 1 0 0 0 2 0 4 "X" 1', b'RMAUER "#Rad004.000" 5 2 0 0 0 4', b"SURFAS 0 20 30 1 4", b"SAND__ 0 0.2 3 4",
    b'ORNPKT 2 3 4 "" 0', b'STREKA "S.PLI" 1 4 0 0', b"RSSKAL 1 5 0.5 0 4 0 1", b'KONTUR "K.PLI" 0 0 4 0',
    b"EINF\x9aG 3 4", b"FLAE3D 0.1 -0.5 0 6 10 35 0 0", b'POLYRA "P.PLI" 0 4', b'SURFAR 30 0 "P.PLI" "*" 4 0 0',
    b"POLYLA 0 4 1 3 1 2", b'KORDEL "K.PLI" 30 -25 0 0 4', b"BALLFL 1 2 1 1 0 0 0 5 5 4",
    b'LINE3D "leer" 1 3 1 4', b"RKETTE 3 2 0.5 0.5 2 1 0 1 3",
    b'MUSTFL 1 10 10 1 1 0 0 1 1 1 "M.HRL" 0 1 0 0 0 0', b'RWEAVE "W.PLI" 2 5 1 0 0 1.7 20 1 15 5 3 0 1',
    b'RSCHNE "S.PLI" 0 0 1 10 1 0 10 0 1 r 0 4', b"HAMMER 1 0 0 10 10 1 1 0 9 9 4 5 0",
    b'RWEAS1 "W.PLI" 5 0.5 1 0.5 2 0.5 1 0 1', b'MUSTLI 1 "M.PLI" 10 1 1 1 1 0 1 N 0 1',
    b'LEITKU 0 0 0 1 1 "L.PLI"', b'SCULPT 1 "S.HRL" 1 0 5 3 1 0 0 1 1 0 0 0 1',
]


def operation_list_seeds():
    """Seeds of the operation list window and services: a list file and a property store."""
    three = operation(1, 0) + operation(0, 20, 2, 0.0) + operation(2, 40) + operation(3, 60) + operation(3, 70, 1)
    put("operation_list", "three_operations", list_input(three, store_text(
        [(1, KIND_LINES[8]), (2, KIND_LINES[15]), (3, KIND_LINES[27])])))
    every = b"".join(operation(n + 1, 10.0 * n) for n in range(len(KIND_LINES)))
    put("operation_list", "every_kind", list_input(every, store_text(
        [(n + 1, line) for n, line in enumerate(KIND_LINES)])))
    # An orphan start of operation 1 after a plain contour, the marks -1, -2,
    # -4, 3D and spline points, starts that code no number.
    odd = (vrec(1, 0, 0) + vrec(5, 100, 100) + operation(1, 0) + operation(0, 10, 1, -2.0) + operation(1, 20, 2)
           + operation(0, 30, 2, -33000.0) + operation(0, 40, 2, -1000.0) + vrec(12, 41, 1, 5.0) + vrec(18, 42, 2)
           + operation(4, 50, 3) + operation(0, 60, 1, -4.0) + operation(5, 70, 2))
    put("operation_list", "orphans_and_marks", list_input(odd, store_text(
        [(1, b'KOZYLI "K.PLI" 0 0 0 1 1 132'), (4, b"SURFA2 1"), (5, b"EINF\x9aG")])))
    short = operation(1, 0) + operation(2, 10) + operation(3, 20)
    put("operation_list", "short_and_broken_lines", list_input(short, b"#000001\r\nKOZYLI \"open quote 4\r\n"
                                                                  b"#000002\r\nSURFAS\r\n#00000x\r\nHAMMER 1\r\n"
                                                                  b"#000003\r\nORNPKT 1e9 -7 999999\r\n"))
    long_name = b"X" * 240
    put("operation_list", "long_lines", list_input(short, store_text(
        [(1, b'RWEAVE "' + long_name + b'" 2 5 1'), (2, b"MUSTLI 7 \"" + long_name + b'"'),
         (3, b"SCULPT 1 \"" + long_name[:100] + b'" ' + b"1 " * 60)])))
    put("operation_list", "partial_record", list_input(three[:-5], store_text([(1, KIND_LINES[2])])))
    put("operation_list", "store_only", list_input(b"", store_text([(1, KIND_LINES[0])])))


def cutting_depth(choices, per_pass, angle, mirror, *recs):
    """Settings of the cutting-depth split, then the vector file."""
    return bytes([choices]) + struct.pack("<fff", per_pass, angle, mirror) + records(*recs)


def path_header(plunge, count=0):
    return [(1, 0, 0, count), (5, 50, 50, 0), (6, 1, 0, 0), (7, 1, 0, 0), (150, 3, 1.5, 0), (151, 0, 0, 0),
            (152, 0, 0, 0), (153, 0, 0, 0), (154, 0, 0, 0), (155, 0, 0, 5), (156, 10, plunge, 5),
            (157, 12000, 0, 1)]


def cutting_depth_seeds():
    square = [(11, 0, 0, 0), (10, 40, 0, 0), (10, 40, 30, 0), (10, 0, 30, 0), (10, 0, 0, 0)]
    small = [(11, 60, 0, 0), (10, 80, 0, 0), (10, 80, 10, 0), (10, 60, 10, 0), (10, 60, 0, 0)]
    put("cutting_depth", "two_rectangles.bin",
        cutting_depth(1, 0.5, 30, 0, *(path_header(2.0, 23) + square + small + [(9, 0, 0, 0)])))
    put("cutting_depth", "fixed_steps.bin",
        cutting_depth(2, 0.3, 45, 0.5, *(path_header(1.0) + square + [(9, 0, 0, 0)])))
    put("cutting_depth", "lying_counts.bin",
        cutting_depth(0, 0.5, 20, 0, *(path_header(1.5, 9999) + square + [(9, 0, 0, 0)] + path_header(2.5, -4) + small)))
    put("cutting_depth", "nan_depths.bin",
        cutting_depth(1, float("nan"), 30, 0, (11, 0, 0, 0), (12, 5, 0, float("nan")), (12, 5, 5, 1e30),
                      (12, 0, 0, 2.0)))
    put("cutting_depth", "huge_depth.bin",
        cutting_depth(0, 0.001, 5, 0, (11, 0, 0, 0), (12, 1, 0, 5000.0), (12, 1, 1, 9999.0)))
    put("cutting_depth", "bare_starts.bin",
        cutting_depth(3, 0.0, 90, 1e9, (11, 0, 0, 0), (11, 1, 1, 0), (11, 2, 2, -4), (27, 3, 3, 1)))


def tiff_seeds():
    """Small 1-bit TIFF pictures written by Pillow in each compression the
    reader takes, a big-endian copy (tiffcp -B) and one of several strips."""
    from PIL import Image, TiffImagePlugin
    img = Image.new("1", (37, 6), 1)
    for y in range(6):
        for x in range(37):
            if (x * 7 + y * 3) % 5 == 0 or x == y:
                img.putpixel((x, y), 0)
    white_is_zero = TiffImagePlugin.ImageFileDirectory_v2()
    white_is_zero[262] = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, kwargs in (("none.tif", {}), ("packbits.tif", {"compression": "packbits"}),
                             ("ccitt.tif", {"compression": "tiff_ccitt"}),
                             ("white_is_zero.tif", {"tiffinfo": white_is_zero})):
            img.save(os.path.join(tmp, name), **kwargs)
            with open(os.path.join(tmp, name), "rb") as f:
                put("tiff", name, f.read())
        subprocess.run(["tiffcp", "-B", os.path.join(tmp, "ccitt.tif"), os.path.join(tmp, "ccitt_be.tif")], check=True)
        subprocess.run(["tiffcp", "-r", "2", os.path.join(tmp, "packbits.tif"), os.path.join(tmp, "strips.tif")],
                       check=True)
        for name in ("ccitt_be.tif", "strips.tif"):
            with open(os.path.join(tmp, name), "rb") as f:
                put("tiff", name, f.read())
def path_block_input(choices, x, y, *recs):
    """Choices and pick point of the path-block services, then the layer file."""
    return bytes([choices]) + struct.pack("<ff", x, y) + records(*recs)


def path_block_seeds():
    square = [(11, 0, 0, 0), (10, 40, 0, 0), (10, 40, 30, 0), (10, 0, 30, 0), (10, 0, 0, 0)]
    small = [(11, 60, 0, 0), (10, 80, 0, 0), (10, 80, 10, 0), (10, 60, 10, 0), (10, 60, 0, 0)]
    drawing = [(11, 200, 200, 0), (10, 260, 200, 0), (10, 260, 260, 0), (10, 200, 200, 0)]
    end = [(9, 0, 0, 0)]
    put("path_blocks", "two_blocks.bin",
        path_block_input(1, 20, 0, *(path_header(2.0, 18) + square + end + path_header(1.0, 18) + small + end)))
    put("path_blocks", "drawing_between.bin",
        path_block_input(16, 70, 0, *(drawing + path_header(2.0, 18) + square + end + drawing
                                      + path_header(1.5, 18) + small + end)))
    put("path_blocks", "lying_counts.bin",
        path_block_input(2, 20, 0, *(path_header(2.0, 9999) + square + end + path_header(2.0, -7) + small + end)))
    put("path_blocks", "no_closing_record.bin",
        path_block_input(14, 20, 0, *(path_header(2.0, 18) + square + path_header(1.0, 18) + small)))
    put("path_blocks", "nan_values.bin",
        path_block_input(5, float("nan"), 0, *(path_header(float("nan"), 18) + [(11, float("nan"), 0, 0),
                                               (10, 1e38, -1e38, 0), (12, 5, 5, float("inf"))] + end)))
    put("path_blocks", "torn_header.bin",
        path_block_input(3, 0, 0, *(path_header(2.0)[:6] + square + end)))


def tool_path_input(choices, rect, *recs):
    """Mode byte and clip rectangle of the tool-path geometry, then the vector file."""
    return bytes([choices]) + struct.pack("<ffff", *rect) + records(*recs)


def tool_path_seeds():
    nan = float("nan")
    square = [(11, 0, 0, 0), (10, 40, 0, 0), (10, 40, 30, 0), (10, 0, 30, 0), (10, 0, 0, 0)]
    hole = [(11, 10, 10, 0), (10, 20, 10, 0), (10, 20, 20, 0), (10, 10, 20, 0), (10, 10, 10, 0)]
    eight = [(11, 50, 0, 0), (10, 60, 10, 0), (10, 60, 0, 0), (10, 50, 10, 0), (10, 50, 0, 0)]
    put("tool_path", "pocket_with_island.bin", tool_path_input(0, (5, 5, 35, 25), *(square + hole)))
    put("tool_path", "figure_eight.bin", tool_path_input(4, (-1, -1, 100, 100), *(square + eight)))
    put("tool_path", "header_and_extras.bin",
        tool_path_input(3, (0, 0, 30, 30), *([(1, 0, 0, 0), (5, 9, 9, 0), (6, 1, 0, 0), (7, 1, 0, 0)] + square
                                              + [(27, 5, 5, 0), (128, 2, 0, 0), (13, 1, 0, 90), (9, 0, 0, 0)])))
    put("tool_path", "no_numbers.bin",
        tool_path_input(1, (nan, 0, 1e38, -1e38), *([(11, nan, 0, 0), (10, 1e38, -1e38, 0), (12, 5, 5, float("inf")),
                                                     (10, nan, nan, 0)] + square)))
    put("tool_path", "lone_points.bin", tool_path_input(2, (0, 0, 10, 10), (10, 1, 1, 0), (10, 1, 1, 0), (11, 5, 5, -4)))
    dense = [(11, 0, 0, 0)] + [(10, (i * 37) % 101, (i * 53) % 97, 0) for i in range(1, 400)]
    put("tool_path", "dense_zigzag.bin", tool_path_input(0, (10, 10, 60, 60), *dense))
    # Far out the band step of the island groups is below a float's spacing:
    # the band loops must still end.
    far = [(11, 1e18, 1e18, 0), (10, 1e18, 1e18, 0), (10, 1e18, 1e18, 0), (10, 1e18, 1e18, 0)]
    put("tool_path", "far_flat_contour.bin", tool_path_input(0, (0, 0, 1, 1), *far))
    narrow = [(11, 3e17, -3e17, 0), (10, 3e17 + 1e11, -3e17, 0), (10, 3e17 + 1e11, -3e17 + 1e11, 0),
              (10, 3e17, -3e17, 0), (11, 3e17, -3e17 + 1e11, 0), (10, 3e17 + 1e11, -3e17 + 1e11, 0)]
    put("tool_path", "far_narrow_columns.bin", tool_path_input(1, (0, 0, 1, 1), *narrow))


def zei_set(glyphs, starts=None, tail=b""):
    """A LANG ".ZEI" character set: glyphs maps an index to its element bytes;
    starts overrides start fields (index -> value) to make them lie."""
    table = bytearray(627)
    table[0] = 20
    table[1:21] = b"ubu 86            20"
    data = b""
    for i in range(101):
        start = len(data)
        if starts and i in starts:
            start = starts[i]
        struct.pack_into("<BBHH", table, 21 + 6 * i, 0, 25, 1, start)
        if i < 100 and i in glyphs:
            data += glyphs[i]
    return bytes(table) + data + b"\0" + tail


def zei_point(code, x, y, pen):
    def num(v):
        w = int(abs(v))
        h = int(round((abs(v) - w) * 100)) + (100 if v < 0 else 0)
        return w, h
    wx, hx = num(x)
    wy, hy = num(y)
    return struct.pack("<BBHBBHBB", 10, code, wx, hx, ord(pen), wy, hy, 10)


def zei_seeds():
    move, line = zei_point(2, 0, 0, "A"), zei_point(2, 1.5, -2.25, "E")
    arc = bytes([13, 3, 2, 0, 50, 0, 90, 0, 180, 0, 0, 101, 13])
    stroke = bytes([12, 101, 1, 0, 0, 50, 0, 0, 2, 0, 125, 12])
    curve = bytes([6, 26, 10, 0, 2, 6]) + b"".join(zei_point(2, x, y, "E") for x, y in
                                                   [(1, 1), (2, 0), (4, 1), (6, 3), (7, 2)]) + bytes([3, 27, 3])
    circle_box = bytes([5, 21, 2, 0, 0]) + move + bytes([11, 22, 4, 0, 0, 0, 2, 0, 0, ord("i"), 11])
    put("zei", "letters.zei", zei_set({33: move + line + arc, 34: move + stroke + line, 35: move + curve,
                                       59: move + circle_box, 96: move + line}))
    put("zei", "lying_starts.zei", zei_set({0: move + line, 1: move + arc, 2: move + line},
                                           starts={2: 5, 50: 60000, 100: 65535}))
    put("zei", "cut_elements.zei", zei_set({33: move + bytes([0, 0, 10, 2, 1]) + line[:6]}))
    big = b"".join(zei_point(2, k % 90, k // 90, "E") for k in range(5200))
    put("zei", "over_50000.zei", zei_set({33: move + big}))
    put("zei", "project_name.zei", b"C:\\TEXTE\\SCHILS01.ZEI")


def line_engraving_seeds():
    """Inputs of RunLineEngravingInput: selector, property store, vector
    store and block 28 (each with a 2-byte length), then point-table codes."""
    def rec(t, x, y, z=0.0):
        return struct.pack("<Bfff", t, x, y, z)

    def block(name=b"#Rad001.000", mode=5, ends=1, kind=3, zakt=0.2, upper=10.0, lower=0.0, step=0.05):
        b = bytes([len(name)]) + name.ljust(255, b"\0")[:255]
        b += bytes([mode, ends, kind]) + struct.pack("<7f", zakt, upper, lower, step, (upper - lower) / 256, 1, 1)
        return b

    def seed(selector, line, records, blk, codes=b""):
        def f(data):
            return struct.pack("<H", len(data)) + data
        props = b"#000001\r\n" + (line + b"\r\n" if line else b"")
        return bytes([selector]) + f(props) + f(records) + f(blk) + codes

    start = rec(11, 5, 5, -1001)
    positions = start + rec(12, 5, 5, 1) + rec(12, 15, 10, 1.5) + rec(12, 25, 5, 2)
    put("line_engraving", "positions.bin",
        seed(3, b'LINGRA "#Rad001.000" 1 5 0 1', positions, block(kind=1), bytes([6, 0, 7, 0, 5, 0, 15, 1])))
    spline = start + rec(12, 2, 2, 0.2) + rec(10, 2, 2, 0.2)
    for i in range(1, 6):
        spline += rec(12, 2 + 2 * i, 2 + i % 2, 0.2 + 0.1 * i) + rec(10, 2 + 2 * i, 2 + i % 2, 0.2 + 0.1 * i)
    put("line_engraving", "spline_controls.bin",
        seed(10, b'LINGRA "#Rad002.000" 1 5 0 3', spline, block(), bytes([2, 0, 2, 0, 2, 0, 15, 0, 15, 1])))
    freehand = start + rec(12, 3, 3, 0.5) + rec(12, 8, 3, 0.7) + rec(10, 10, 10, -10000) + rec(12, 12, 12, 0.4)
    put("line_engraving", "freehand_pen_up.bin",
        seed(0, b'LINGRA "#Rad001.000" 0 4 0.5 2', freehand, block(kind=2)))
    put("line_engraving", "inactive.bin", seed(5, b'LINGRA "#Rad001.000" 1 133 0 1', positions, block()))
    nan = struct.unpack("<f", b"\x00\x00\xc0\x7f")[0]
    hostile = bytearray(block(name=b"X" * 255, step=0.0))
    hostile[259:263] = struct.pack("<f", nan)
    put("line_engraving", "hostile_block.bin",
        seed(200, b'LINGRA "#Rad001.000" 999 -5 1e30 77', positions + b"\x0c\x01", bytes(hostile)))
    put("line_engraving", "short_block.bin", seed(1, b'LINGRA "" 1 5', positions[:30], block()[:10]))
    far = start + rec(12, 1e30, -1e30, nan) + rec(12, -3e38, 3e38, 1e30) + rec(12, 5, 5, -1e30)
    put("line_engraving", "far_points.bin", seed(79, b'LINGRA "#Rad005.000" 1 5 -3 1', far, block()))
    put("line_engraving", "empty_store.bin", seed(4, b'LINGRA "#Rad001.000" 1 5 0 3', b"", block(), bytes([6] * 8)))
    many = start + rec(12, 0, 0, 0.1) + rec(10, 0, 0, 0.1)
    for i in range(1, 30):
        many += rec(10, 0.7 * i, 3 * ((i // 3) % 2), 0.1 + 0.02 * i)
    put("line_engraving", "many_controls.bin",
        seed(78, b'LINGRA "#Rad003.000" 0 5 0 3', many, block(), bytes([6, 0, 6, 0, 6, 0, 4, 0, 14, 0, 15, 1])))
    put("line_engraving", "no_line.bin", seed(2, b"", positions, block()))
    put("line_engraving", "missing_profile.bin",
        seed(2, b'LINGRA "GONE.PLI" 1 5 0 1', positions, block(name=b"GONE.PLI")))


def main():
    tool_path_seeds()
    tiff_seeds()
    line_engraving_seeds()
    put("bmp", "rgb24.bmp", bmp(5, 3, 24))
    put("bmp", "indexed8.bmp", bmp(6, 4, 8))
    put("bmp", "mono1.bmp", bmp(9, 2, 1))
    put("bmp", "rgb32.bmp", bmp(2, 2, 32))
    put("gif", "four_colours.gif", gif(5, 3))
    put("gif", "one_row.gif", gif(8, 1))
    put("jpeg", "colour.jpg", jpeg(9, 7, "-quality", "80"))
    put("jpeg", "grey.jpg", jpeg(8, 8, "-grayscale"))
    put("jpeg", "progressive.jpg", jpeg(16, 5, "-progressive"))
    put("messages", "texts.tx0", message_file(["Nachricht null fuer den Test", "Datei fehlt",
                                               "", "Werkzeug waehlen", "Ende"]))
    put("messages", "one_record.tx0", message_file(["Eine einzige Nachricht im Satz"]))
    put("picture_tables", "all_kinds.dat", picture_table([("FUZZ.BMP", bmp(6, 4, 8)), ("FUZZ.GIF", gif(5, 3)),
                                                          ("FUZZ.JPG", jpeg(9, 7)), ("FUZZ", bmp(4, 4, 24))]))
    put("picture_tables", "resource_only.dat", picture_table([("LOGO", bmp(2, 2, 8)), ("FUZZ", bmp(30, 30, 24))]))
    put("font_index", "three_fonts.par", font_index(["G1500010.HZE", "ARIAL.HZE", "NORM.HZE"]))
    put("font_index", "one_font.par", font_index(["SCHRIFT1.HZE"]))
    curve_seeds()
    project_seeds()
    machine_run_seeds()
    font_seeds()
    lz1_seeds()
    text_job_seeds()
    text_objects_seeds()
    text_exchange_seeds()
    text_lines_seeds()
    layer_file_seeds()
    dxf_seeds()
    tool_file_seeds()
    layer_output_seeds()
    relief_exchange_seeds()
    profile_curve_seeds()
    operation_list_seeds()
    operation_fetch_seeds()
    cutting_depth_seeds()
    path_block_seeds()
    serial_reply_seeds()
    zei_seeds()
    return 0


def serial_reply(driver, handshake=4, flags=0, hang_up=0, events=()):
    """An input of the serial reply target: driver 0 cutter, 1 coordinate
    controller, 2 Gravograph, 3 Roland 3D, 4 Roland 2D, 5 plotter port run;
    events are (k, v) pairs (see fuzz/serial_reply_inputs.h)."""
    return bytes([driver, handshake, flags]) + struct.pack("<H", hang_up) + b"".join(bytes([k, v]) for k, v in events)


def answer(text, gap=1):
    return [(gap, c) for c in text]


def serial_reply_seeds():
    put("serial_replies", "coordinate_answers.bin", serial_reply(1, events=answer(b"OK\r") + answer(b"?\r", 20)))
    put("serial_replies", "coordinate_answer_without_end.bin", serial_reply(1, events=answer(b"X" * 300)))
    put("serial_replies", "coordinate_silent.bin", serial_reply(1))
    put("serial_replies", "coordinate_queue_passes_late.bin", serial_reply(1, flags=8 | 32, hang_up=200,
                                                                           events=answer(b"\r", 100)))
    put("serial_replies", "coordinate_hangs_up_before_the_answer.bin", serial_reply(1, flags=32, hang_up=5,
                                                                                    events=answer(b"\r", 100)))
    put("serial_replies", "cutter_cts_low_for_a_while.bin", serial_reply(0, handshake=1, flags=1,
                                                                         events=[(128, 2), (255, 3)]))
    put("serial_replies", "cutter_dsr_never.bin", serial_reply(0, handshake=2, flags=1 | 16, events=[(128, 1)]))
    put("serial_replies", "gravograph_xoff_then_xon.bin", serial_reply(2, handshake=3, flags=4,
                                                                       events=[(1, 0x13), (120, 0x11), (1, 0x41)]))
    put("serial_replies", "roland3d_xoff_held_esc.bin", serial_reply(3, handshake=3, flags=16, events=[(0, 0x13)]))
    put("serial_replies", "roland3d_xoff_held_esc_late.bin", serial_reply(3, handshake=3, flags=2,
                                                                          events=[(0, 0x13)]))
    put("serial_replies", "cutter_cts_held_stop_question.bin", serial_reply(0, handshake=1, flags=1 | 64,
                                                                            events=[(128, 2)]))
    put("serial_replies", "roland2d_line_gone.bin", serial_reply(4, flags=32, hang_up=0))
    put("serial_replies", "plotter_xoff_esc.bin", serial_reply(5, handshake=3, flags=16, events=[(0, 0x13)]))
    put("serial_replies", "plotter_line_gone.bin", serial_reply(5, handshake=1, flags=1 | 32, hang_up=3,
                                                                events=[(128, 0), (200, 3)]))


def rlf(rows, cells, step, low, high, zsteps, data):
    padded = (cells + 7) // 8 * 8
    head = bytes([4]) + b"TEST" + bytes(4)
    head += struct.pack("<HHHHfffhhf", rows, cells, cells // 8 + 1, (rows * padded + 63) // 64, rows * step,
                        cells * step, step, low, high, zsteps)
    head += bytes(128 - len(head))
    return head + b"".join(struct.pack("<h", v) for v in data)


def bff(rows, cells, step_x, step_y, values):
    head = bytearray(128)
    struct.pack_into("<ff", head, 13, step_x, step_y)
    struct.pack_into("<H", head, 29, cells)
    struct.pack_into("<H", head, 33, rows)
    return bytes(head) + b"".join(struct.pack("<f", v) for v in values)


def relief_exchange_seeds():
    put("rlf", "three_rows.rlf", rlf(3, 5, 0.5, -100, 900, 100.0, [(r * 37 + c * 11) % 1000 - 100
                                                                   for r in range(3) for c in range(8)]))
    put("rlf", "wide_range.rlf", rlf(2, 9, 1.0, -20000, 20000, 1000.0, [(-20000, 20000)[c % 2]
                                                                       for r in range(2) for c in range(16)]))
    put("rlf", "short_data.rlf", rlf(4, 8, 0.25, 0, 10, 10.0, [1, 2, 3]))
    put("bff", "two_values.bff", bff(2, 3, 0.5, 0.5, [2.0, 5.0, 2.0, 5.0, 5.0, 2.0]))
    put("bff", "short_data.bff", bff(3, 4, 1.0, 1.0, [1.0, 1.5, 2.0, 2.5, 3.0]))
    put("bff", "flat.bff", bff(2, 2, 1.0, 1.0, [4.0] * 4))


def lha_crc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_level0(name, data):
    """One stored ("-lh0-") entry with a level-0 header."""
    body = b"-lh0-" + struct.pack("<II", len(data), len(data)) + struct.pack("<I", 0) + bytes((0x20, 0))
    body += bytes((len(name),)) + name + struct.pack("<H", lha_crc(data))
    return bytes((len(body), sum(body) & 0xFF)) + body + data


def lzh_level2(name, data):
    """One stored entry with a level-2 header: the name in extended header 1."""
    base = bytearray(b"\0\0-lh0-" + struct.pack("<III", len(data), len(data), 0) + bytes((0x20, 2)) +
                     struct.pack("<H", lha_crc(data)) + b"w" + struct.pack("<H", 5))
    ext = bytes((0, 0, 0)) + struct.pack("<H", 3 + len(name)) + b"\x01" + name + b"\0\0"
    header = bytearray(base + ext)
    struct.pack_into("<H", header, 0, len(header))
    struct.pack_into("<H", header, 27, lha_crc(header))
    return bytes(header) + data


def project_head(tag, note):
    title = (b" Marvek-Project \r\n" + b"Version 7.020").ljust(76) + b"\r\n"
    return struct.pack("<H", tag) + title + note.ljust(200)


def jlha_archive(level):
    """An "-lh5-" archive made by jlha (an outside packer) of text made here."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "TEXT.TXT"), "wb") as f:
            f.write(b"".join(b"Zeile %d Layer0.TMP G01 X%d\r\n" % (i, i * 7 % 100) for i in range(300)))
        subprocess.run(["jlha", "co5%d" % level, "A.LZH", "TEXT.TXT"], cwd=d, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(d, "A.LZH"), "rb") as f:
            return f.read()


def project_seeds():
    drawing = bytes(range(256)) * 3
    archive = lzh_level2(b"_Project.SLD", drawing) + lzh_level0(b"NOTIZ.TXT", b"Schild Meier\r\n") + b"\0"
    put("project", "titled.pro", project_head(2, b"Schild Meier\r\nMessing") + archive)
    put("project", "plain_tag1.pro", struct.pack("<H", 1) + archive)
    put("project", "lh5_level1.pro", struct.pack("<H", 1) + jlha_archive(1))
    put("project", "lh5_level2.pro", project_head(2, b"") + jlha_archive(2))
    put("project", "hostile_names.pro", project_head(2, b"") + lzh_level0(b"..\\OUT.TXT", b"x") +
        lzh_level0(b"/tmp/ABS.TXT", b"y") + lzh_level0(b"\x84rger.TXT", b"z") + b"\0")
    put("project", "refused_tag3.pro", project_head(3, b"") + archive)
    put("project", "refused_cut_head.pro", project_head(2, b"Notiz")[:150])
    put("project", "refused_cut_archive.pro", project_head(2, b"") + archive[:len(archive) // 2])
    bad = bytearray(project_head(2, b"") + archive)
    bad[-40] ^= 0x55
    put("project", "refused_bad_crc.pro", bytes(bad))


if __name__ == "__main__":
    sys.exit(main())
