"""Readers for the font files the generator takes its designs from.

Each reader returns a mapping from Unicode code point to a glyph, where a
bitmap glyph is a list of rows (ints, bit (width - 1) the leftmost pixel) in
a cell of fixed size, and a Hershey glyph is (left, right, strokes) with
strokes a list of point lists in Hershey coordinates (y downward).
"""

import gzip
import struct


def ReadPsf(path):
    """PSF1 or PSF2 console font: returns (width, height, {codepoint: rows}, primary)
    where primary holds the code points listed first for their glyph (the others
    are the font's stand-ins, such as a single line for a double one)."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, rowBytes, glyphBytes, pos = 8, 1, height, 4
        hasTable = bool(mode & 6)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, headerSize, flags, count, glyphBytes, height, width = struct.unpack_from("<7I", data, 4)
        rowBytes, pos, hasTable = (width + 7) // 8, headerSize, bool(flags & 1)
    else:
        raise ValueError(path + ": not a PSF font")
    glyphs = []
    for g in range(count):
        raw = data[pos + g * glyphBytes: pos + (g + 1) * glyphBytes]
        rows = []
        for r in range(height):
            value = int.from_bytes(raw[r * rowBytes:(r + 1) * rowBytes], "big")
            rows.append(value >> (rowBytes * 8 - width))
        glyphs.append(rows)
    table, primary = {}, {}
    if not hasTable:
        for g in range(count):
            table[g] = primary[g] = glyphs[g]
        return width, height, table, primary
    pos += count * glyphBytes
    if data[:2] == b"\x36\x04":
        for g in range(count):
            inSequence, first = False, True
            while True:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    inSequence = True
                elif not inSequence:
                    table.setdefault(u, glyphs[g])
                    if first:
                        primary.setdefault(u, glyphs[g])
                    first = False
    else:
        for g in range(count):
            entry = bytearray()
            while data[pos] != 0xFF:
                entry.append(data[pos])
                pos += 1
            pos += 1
            single = entry.split(b"\xfe")[0].decode("utf-8")
            for k, ch in enumerate(single):
                table.setdefault(ord(ch), glyphs[g])
                if k == 0:
                    primary.setdefault(ord(ch), glyphs[g])
    return width, height, table, primary


def ReadPcf(path):
    """X11 PCF font with a Unicode encoding: returns (width, height, {codepoint: rows})
    with every glyph placed in the font's cell (ascent + descent rows); every
    code point is the glyph's own, so the table is also the primary one."""
    data = gzip.open(path).read()
    if data[:4] != b"\x01fcp":
        raise ValueError(path + ": not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        tables[kind] = (fmt, offset)

    def Order(fmt):
        return ">" if fmt & 4 else "<"

    # Accelerators: the font's ascent and descent; properties: the cell width.
    fmt, off = tables[256] if 256 in tables else tables[2]
    ascent, descent = struct.unpack_from(Order(fmt) + "ii", data, off + 12)
    fmt, off = tables[1]
    o = Order(fmt)
    (nprops,) = struct.unpack_from(o + "I", data, off + 4)
    props = [struct.unpack_from(o + "IBI", data, off + 8 + 9 * i) for i in range(nprops)]
    p = off + 8 + 9 * nprops + ((4 - nprops % 4) % 4)
    (stringSize,) = struct.unpack_from(o + "I", data, p)
    strings = data[p + 4:p + 4 + stringSize]

    def Str(at):
        return strings[at:strings.index(b"\0", at)].decode()

    properties = {Str(n): (Str(v) if s else v) for n, s, v in props}
    cellWidth = properties["AVERAGE_WIDTH"] // 10

    # Metrics.
    fmt, off = tables[4]
    o = Order(fmt)
    metrics = []
    if fmt & 0xFFFFFF00 == 0x100:
        (n,) = struct.unpack_from(o + "H", data, off + 4)
        for i in range(n):
            m = data[off + 6 + 5 * i: off + 11 + 5 * i]
            metrics.append(tuple(b - 0x80 for b in m))
    else:
        (n,) = struct.unpack_from(o + "I", data, off + 4)
        for i in range(n):
            metrics.append(struct.unpack_from(o + "5h", data, off + 8 + 12 * i))

    # Bitmaps.
    fmt, off = tables[8]
    o = Order(fmt)
    pad = 1 << (fmt & 3)
    unit = 1 << ((fmt >> 4) & 3)
    msbit = bool(fmt & 8)
    (n,) = struct.unpack_from(o + "I", data, off + 4)
    offsets = struct.unpack_from(o + "%dI" % n, data, off + 8)
    bitmapBase = off + 8 + 4 * n + 16

    def Glyph(i):
        lsb, rsb, width, gAscent, gDescent = metrics[i]
        w = rsb - lsb
        rowBytes = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = [0] * (ascent + descent)
        for r in range(gAscent + gDescent):
            raw = bytearray(data[bitmapBase + offsets[i] + r * rowBytes:
                                 bitmapBase + offsets[i] + (r + 1) * rowBytes])
            if o == "<" and unit > 1:
                for k in range(0, len(raw), unit):
                    raw[k:k + unit] = raw[k:k + unit][::-1]
            if not msbit:
                raw = bytearray(int("{:08b}".format(b)[::-1], 2) for b in raw)
            value = int.from_bytes(raw, "big") >> (len(raw) * 8 - w) if w > 0 else 0
            y = ascent - gAscent + r
            if 0 <= y < len(rows):
                shift = cellWidth - lsb - w
                rows[y] |= value << shift if shift >= 0 else value >> -shift
        return rows

    # Encodings.
    fmt, off = tables[32]
    o = Order(fmt)
    min2, max2, min1, max1, default = struct.unpack_from(o + "5h", data, off + 4)
    span = max2 - min2 + 1
    table = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            (index,) = struct.unpack_from(o + "H", data, off + 14 + 2 * ((b1 - min1) * span + b2 - min2))
            if index != 0xFFFF:
                table[(b1 << 8) | b2] = Glyph(index)
    return cellWidth, ascent + descent, table, table


def ReadHershey(path, first=32):
    """Hershey .jhf file whose glyphs are the characters first, first + 1, ...:
    returns {codepoint: (left, right, strokes)}."""
    glyphs = {}
    lines = open(path, encoding="latin-1").read().split("\n")
    code = first
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        pairs = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * pairs and i < len(lines):
            body += lines[i]
            i += 1
        left, right = ord(body[0]) - 82, ord(body[1]) - 82
        strokes, current = [], []
        for k in range(1, pairs):
            a, b = body[2 * k], body[2 * k + 1]
            if a == " " and b == "R":
                if current:
                    strokes.append(current)
                current = []
            else:
                current.append((ord(a) - 82, ord(b) - 82))
        if current:
            strokes.append(current)
        glyphs[code] = (left, right, strokes)
        code += 1
    return glyphs
