"""The two stroked fonts: Hershey glyphs placed at their code page 437 positions.

Glyphs are composed in Hershey coordinates (y downward, baseline at y = 9,
capitals from y = -12) and then scaled to font units with y upward from the
baseline. Box-drawing, shade and block characters are drawn directly in font
units so that their lines meet the cell edges exactly.
"""

import math
import unicodedata

import sources
from cp437 import BOX, CP437

HERSHEY = "/usr/share/hershey-fonts"
BASELINE = 9
CAPITAL_TOP = -12
X_HEIGHT_TOP = -5
DESCENDER = 16
ASCENDER = -16
# Font units kept free on each side of a letter's drawing inside its advance.
BEARING = 1

ACCENTS = {"0301": "acute", "0300": "grave", "0302": "circumflex", "0303": "tilde",
           "0308": "diaeresis", "030A": "ring", "0327": "cedilla"}

# Hershey Greek fonts hold the 24 Greek letters in alphabetical order on the
# keys A..X and a..x.
GREEK = {224: "a", 225: "b", 226: "C", 227: "p", 228: "R", 229: "r", 230: "l", 231: "s",
         232: "U", 233: "H", 234: "X", 235: "d", 237: "u", 238: "e"}


# Drawn in font units for the small font, where rounding the Hershey strokes to a
# 7-unit capital leaves parentheses with the kinks of braces, "m" with a second arch
# unlike its first, so that it reads as "rn", the dots of "i" as bars and the dot of
# "!" as the foot of a "J". The widths stay the Hershey ones.
SMALL_SHAPES = {
    "(": [[(4, 8), (3, 7), (2, 5), (2, 1), (3, -1), (4, -2)]],
    ")": [[(1, 8), (2, 7), (3, 5), (3, 1), (2, -1), (1, -2)]],
    "[": [[(4, 8), (2, 8), (2, -2), (4, -2)]],
    "]": [[(1, 8), (3, 8), (3, -2), (1, -2)]],
    "{": [[(4, 8), (3, 8), (2, 7), (2, 4), (1, 3), (2, 2), (2, -1), (3, -2), (4, -2)]],
    "}": [[(1, 8), (2, 8), (3, 7), (3, 4), (4, 3), (3, 2), (3, -1), (2, -2), (1, -2)]],
    "m": [[(1, 5), (1, 0)], [(1, 4), (2, 5), (4, 5), (5, 4), (5, 0)],
          [(5, 4), (6, 5), (8, 5), (9, 4), (9, 0)]],
    "!": [[(2, 7), (2, 3)], [(2, 1), (2, 0)]],
    "i": [[(1, 7)], [(1, 5), (1, 0)]],
    # A full stop is a square dot on the baseline, a comma the same dot with a tail down to
    # the descender: rounded from Hershey both came out as the same one-unit dot.
    ".": [[(1, 0), (2, 0), (2, 1), (1, 1), (1, 0)]],
    ",": [[(1, 0), (2, 0), (2, 1), (1, 1), (1, 0)], [(2, 0), (2, -1), (1, -2)]],
    "j": [[(2, 7)], [(2, 5), (2, -1), (1, -2)]],
}


class StrokedFont:
    def __init__(self, name, roman, greek, scale, weight, first, last, description, space=16,
                 narrow=1.0, shapes=None):
        # space: the width of the space and of the blanks 219 and 255, Hershey units;
        # narrow: a horizontal scale on top of scale (a condensed design); shapes:
        # characters drawn in font units instead of the scaled Hershey strokes.
        self.name, self.scale, self.weight, self.space = name, scale, weight, space
        self.shapes = shapes or {}
        self.xscale = scale * narrow
        self.first, self.last, self.description = first, last, description
        self.roman = sources.ReadHershey("%s/%s.jhf" % (HERSHEY, roman))
        self.greek = sources.ReadHershey("%s/%s.jhf" % (HERSHEY, greek))
        self.capital = round((BASELINE - CAPITAL_TOP) * scale)
        self.descender = -round((DESCENDER - BASELINE) * scale)

    # -- Hershey-space helpers -------------------------------------------
    def R(self, ch):
        left, right, strokes = self.roman[ord(ch)]
        xs = [p[0] for s in strokes for p in s]
        if xs and right - left < max(xs) - min(xs):  # bounds missing in the file (J)
            left, right = min(xs) - 2, max(xs) + 2
        return left, right, [list(s) for s in strokes]

    def Thick(self, path):
        """A drawn path, doubled one font unit aside in the heavier font."""
        paths = [path]
        if self.weight > 1:
            xs = [p[0] for p in path]
            ys = [p[1] for p in path]
            if max(ys) - min(ys) > max(xs) - min(xs):
                paths.append([(x + 1 / self.xscale, y) for x, y in path])
            else:
                paths.append([(x, y + 1 / self.scale) for x, y in path])
        return paths

    def Hatch(self, polygon):
        """Horizontal lines one font unit apart filling a convex polygon."""
        ys = [p[1] for p in polygon]
        step = 1 / self.scale
        lines = []
        y = min(ys)
        while y <= max(ys) + 1e-9:
            xs = []
            for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
                if (y1 <= y <= y2 or y2 <= y <= y1) and y1 != y2:
                    xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
            if xs:
                lines.append([(min(xs), y), (max(xs), y)])
            y += step
        return lines + [polygon + polygon[:1]]

    def Dot(self, x, y):
        left, right, strokes = self.R(".")
        bx, by = Centre(strokes)
        return Move(strokes, x - bx, y - by)

    def Accent(self, kind, cx, y0):
        if kind == "acute":
            return self.Thick([(cx - 1, y0), (cx + 3, y0 - 4)])
        if kind == "grave":
            return self.Thick([(cx + 1, y0), (cx - 3, y0 - 4)])
        if kind == "circumflex":
            return self.Thick([(cx - 4, y0), (cx, y0 - 4), (cx + 4, y0)])
        if kind == "tilde":
            return self.Thick([(cx - 5, y0 - 1), (cx - 3, y0 - 3), (cx - 1, y0 - 3),
                               (cx + 1, y0 - 1), (cx + 3, y0 - 1), (cx + 5, y0 - 3)])
        if kind == "diaeresis":
            return self.Dot(cx - 4, y0 - 2) + self.Dot(cx + 4, y0 - 2)
        if kind == "ring":
            r = 3
            return self.Thick([(cx + r * math.sin(a * math.pi / 4), y0 - r - r * math.cos(a * math.pi / 4))
                               for a in range(9)])
        if kind == "cedilla":
            return self.Thick([(cx, BASELINE), (cx + 2, BASELINE + 3), (cx + 3, BASELINE + 5),
                               (cx + 1, BASELINE + 7), (cx - 2, BASELINE + 7)])
        raise KeyError(kind)

    def Accented(self, code):
        """Latin letters with accents: the base letter and the accent strokes."""
        parts = unicodedata.decomposition(chr(CP437[code])).split()
        if len(parts) != 2 or parts[1] not in ACCENTS:
            return None
        base = chr(int(parts[0], 16))
        left, right, strokes = self.R(base)
        if base == "i":  # dotless: the accent replaces the dot
            strokes = [s for s in strokes if max(p[1] for p in s) > X_HEIGHT_TOP - 1]
        cx = Centre(strokes)[0]
        # At least one font unit of space between letter and accent.
        gap = max(2, 1.5 / self.scale)
        y0 = (CAPITAL_TOP if base.isupper() else X_HEIGHT_TOP) - gap
        return left, right, strokes + self.Accent(ACCENTS[parts[1]], cx, y0)

    def Small(self, ch, factor, dx, dy):
        """A letter scaled about its baseline origin and moved."""
        left, right, strokes = self.R(ch)
        return [[(x * factor + dx, (y - BASELINE) * factor + BASELINE + dy) for x, y in s] for s in strokes]

    def Composed(self, code):
        """Hershey-space glyph (left, right, strokes) for code, or None."""
        c = code
        if 32 <= c <= 126 and c != 94:
            return self.R(chr(c))
        accented = self.Accented(c)
        if accented:
            return accented
        if c in GREEK:
            left, right, strokes = self.greek[ord(GREEK[c])]
            return left, right, [list(s) for s in strokes]
        T = self.Thick
        if c == 94:  # the Hershey fonts have an arrow here
            return -8, 8, T([(-5, -6), (0, -12), (5, -6)])
        if c == 27:  # left arrow
            return -10, 10, T([(-7, 2), (7, 2)]) + T([(-3, -2), (-7, 2), (-3, 6)])
        if c == 28:  # right angle
            return -9, 9, T([(-6, -4), (-6, 6), (6, 6)])
        if c == 29:  # left-right arrow
            return -10, 10, T([(-7, 2), (7, 2)]) + T([(-3, -2), (-7, 2), (-3, 6)]) + T([(3, -2), (7, 2), (3, 6)])
        if c == 30:
            return -9, 9, self.Hatch([(-6, 8), (0, -4), (6, 8)])
        if c == 31:
            return -9, 9, self.Hatch([(-6, -4), (0, 8), (6, -4)])
        if c == 127:  # house
            return -9, 9, T([(-6, 9), (-6, 0), (0, -6), (6, 0), (6, 9), (-6, 9)])
        if c == 145 or c == 146:  # ae ligatures: the two letters overlapped
            a, e = ("a", "e") if c == 145 else ("A", "E")
            la, ra, sa = self.R(a)
            le, re, se = self.R(e)
            overlap = 7 if c == 145 else 9
            shift = ra - le - overlap
            return la, re + shift, sa + Move(se, shift, 0)
        if c == 155:  # cent
            left, right, strokes = self.R("c")
            cx = Centre(strokes)[0]
            return left, right, strokes + T([(cx, X_HEIGHT_TOP - 4), (cx, BASELINE + 4)])
        if c == 156:  # pound
            return -10, 10, T([(5, -9), (4, -11), (2, -12), (0, -12), (-2, -11), (-3, -9), (-3, 5),
                               (-4, 7), (-6, 9), (7, 9)]) + T([(-7, -2), (3, -2)])
        if c == 157:  # yen
            left, right, strokes = self.R("Y")
            return left, right, strokes + T([(-6, 0), (6, 0)]) + T([(-6, 4), (6, 4)])
        if c == 158:  # peseta: P and a small t
            left, right, strokes = self.R("P")
            return left, right + 8, strokes + self.Small("t", 0.7, right + 1, 0)
        if c == 159:  # florin: a slanted f dropped below the baseline
            left, right, strokes = self.R("f")
            return left, right + 3, [[(x - 0.3 * (y - 2), y + 4) for x, y in s] for s in strokes]
        if c in (166, 167):  # ordinal indicators: raised small a / o, underlined
            letter = "a" if c == 166 else "o"
            left, right, strokes = self.R(letter)
            return left, right, self.Small(letter, 0.6, 0, -10) + T([(-5, -1), (5, -1)])
        if c in (168, 173):  # inverted question and exclamation marks
            left, right, strokes = self.R("?" if c == 168 else "!")
            x0, y0 = Centre(strokes)
            return left, right, [[(2 * x0 - x, 2 * y0 - y + 5) for x, y in s] for s in strokes]
        if c == 169:
            return -10, 10, T([(-6, 3), (-6, -1), (6, -1)])
        if c == 170:
            return -10, 10, T([(-6, -1), (6, -1), (6, 3)])
        if c in (171, 172):  # one half, one quarter
            denominator = "2" if c == 171 else "4"
            return -12, 12, (self.Small("1", 0.45, -6, -8) + T([(6, -12), (-6, 9)]) +
                             self.Small(denominator, 0.45, 6, 0))
        if c in (174, 175):  # guillemets
            sign = 1 if c == 174 else -1
            return -9, 9, (T([(sign * -1, -3), (sign * -5, 2), (sign * -1, 7)]) +
                           T([(sign * 5, -3), (sign * 1, 2), (sign * 5, 7)]))
        if c == 236:  # infinity: a lemniscate
            return -12, 12, T([(9 * math.cos(t) / (1 + math.sin(t) ** 2),
                                2 + 9 * math.sin(t) * math.cos(t) / (1 + math.sin(t) ** 2))
                               for t in [k * math.pi / 12 for k in range(25)]])
        if c == 239:  # intersection
            arch = [(-6, 9), (-6, 0)] + [(-6 * math.cos(k * math.pi / 6), -6 * math.sin(k * math.pi / 6))
                                         for k in range(1, 6)] + [(6, 0), (6, 9)]
            return -10, 10, T(arch)
        if c == 240:  # identical to
            return -12, 12, T([(-8, -3), (8, -3)]) + T([(-8, 2), (8, 2)]) + T([(-8, 7), (8, 7)])
        if c == 241:  # plus-minus
            left, right, strokes = self.R("+")
            return left, right, Move(strokes, 0, -3) + T([(left + 4, 8), (right - 4, 8)])
        if c in (242, 243):  # greater / less than or equal
            left, right, strokes = self.R(">" if c == 242 else "<")
            return left, right, Move(strokes, 0, -3) + T([(left + 4, 9), (right - 4, 9)])
        if c == 244:  # integral, top half
            return -6, 6, T([(0, DESCENDER), (0, -9), (1, -12), (3, -13), (5, -12)])
        if c == 245:  # integral, bottom half
            return -6, 6, T([(0, ASCENDER), (0, 12), (-1, 15), (-3, 16), (-5, 15)])
        if c == 246:  # division
            left, right, strokes = self.R("-")
            cx, cy = Centre(strokes)
            return left, right, strokes + self.Dot(cx, cy - 6) + self.Dot(cx, cy + 6)
        if c == 247:  # almost equal
            wave = [(-7, 1), (-5, -1), (-2, -1), (2, 1), (5, 1), (7, -1)]
            return -10, 10, T(Move([wave], 0, -2)[0]) + T(Move([wave], 0, 4)[0])
        if c == 248:  # degree
            left, right, strokes = self.roman[127]
            return left, right, [list(s) for s in strokes]
        if c in (249, 250):  # bullet operator, middle dot
            left, right, strokes = self.R(".")
            return left, right, self.Dot(Centre(strokes)[0], 0)
        if c == 251:  # square root
            return -10, 12, T([(-8, 1), (-5, -1), (0, 9), (9, ASCENDER + 2), (12, ASCENDER + 2)])
        if c in (252, 253):  # superscript n, superscript two
            letter = "n" if c == 252 else "2"
            left, right, strokes = self.R(letter)
            return -7, 7, self.Small(letter, 0.5, 0, -11 if c == 252 else -9)
        if c == 254:  # black square
            return -8, 8, self.Hatch([(-5, -3), (5, -3), (5, 7), (-5, 7)])
        return None

    # -- font units ----------------------------------------------------------
    def Cell(self):
        """Width, bottom, top, centre x and y of the box-drawing cell."""
        width = round(20 * self.xscale)
        bottom = self.descender
        top = round((BASELINE - ASCENDER) * self.scale)
        return width, bottom, top, width // 2, (top + bottom) // 2

    def Box(self, arms):
        up, down, left, right = arms
        width, bottom, top, cx, cy = self.Cell()
        gap = max(1, round(2 * self.scale))
        strokes = []
        vertical, horizontal = max(up, down), max(left, right)
        reachV = gap if horizontal == 2 else 0
        reachH = gap if vertical == 2 else 0
        for kind, end, sign in ((up, top, 1), (down, bottom, -1)):
            for dx in ([0] if kind == 1 else [-gap, gap] if kind == 2 else []):
                strokes.append([(cx + dx, cy - sign * reachV), (cx + dx, end)])
        for kind, end, sign in ((left, 0, -1), (right, width, 1)):
            for dy in ([0] if kind == 1 else [-gap, gap] if kind == 2 else []):
                strokes.append([(cx - sign * reachH, cy + dy), (end, cy + dy)])
        return width, strokes

    def Block(self, code):
        width, bottom, top, cx, cy = self.Cell()
        x1, x2, y1, y2 = 0, width, bottom, top
        if code == 220:
            y2 = cy
        elif code == 223:
            y1 = cy + 1
        elif code == 221:
            x2 = cx
        elif code == 222:
            x1 = cx
        return width, [[(x1, y), (x2, y)] for y in range(y1, y2 + 1)]

    def Shade(self, code):
        width, bottom, top, cx, cy = self.Cell()
        spacing = 2 if code == 178 else 4
        strokes = []
        # Diagonals x - y = k clipped to the cell, crossed by mirrored ones
        # in the darker shades.
        for k in range(-(top - bottom), width + 1, spacing):
            ends = []
            for x, y in ((k + bottom, bottom), (k + top, top), (0, -k), (width, width - k)):
                if 0 <= x <= width and bottom <= y <= top and (x, y) not in ends:
                    ends.append((x, y))
            if len(ends) >= 2:
                line = sorted(ends)[::len(ends) - 1]
                strokes.append(line)
                if code != 176:
                    strokes.append([(width - x, y) for x, y in line])
        return width, strokes

    def Units(self, left, right, strokes):
        """Hershey glyph to font units: width and simplified integer strokes, the
        drawing kept BEARING units clear of both cell edges."""
        s, sx = self.scale, self.xscale
        width = round((right - left) * sx)
        fit = Bearing(width, [(x - left) * sx for stroke in strokes for x, _ in stroke])
        out = []
        for stroke in strokes:
            points = []
            for x, y in stroke:
                p = (fit((x - left) * sx), round((BASELINE - y) * s + 1e-9))
                if not points or points[-1] != p:
                    points.append(p)
            out.append(Simplified(points))
        return width, Deduplicated(out)

    def Glyph(self, code):
        """(width, strokes) in font units."""
        space = round(self.space * self.xscale)
        if code in (32, 219, 255):
            return space, []
        if code in BOX:
            return self.Box(BOX[code])
        if code in (176, 177, 178):
            return self.Shade(code)
        if code in (220, 221, 222, 223):
            return self.Block(code)
        composed = self.Composed(code)
        if composed is None:
            raise KeyError("no stroked glyph for character %d" % code)
        width, drawn = self.Units(*composed)
        shape = self.shapes.get(chr(code))
        if shape:
            if not all(BEARING <= x <= width - BEARING for s in shape for x, _ in s):
                raise ValueError("drawn character %d leaves no side bearing" % code)
            drawn = shape
        return width, drawn


def Bearing(width, xs):
    """The rounding of x (font units) for a glyph of this width whose drawing spans xs:
    a drawing that would come within BEARING of an edge is narrowed about its centre
    and centred in the cell, so that neighbouring letters never touch."""
    def Plain(x):
        return round(x + 1e-9)
    if not xs or width < 2 * BEARING + 1:
        return Plain
    low, high = min(xs), max(xs)
    if Plain(low) >= BEARING and Plain(high) <= width - BEARING:
        return Plain
    room = width - 2 * BEARING
    factor = min(1.0, room / (high - low)) if high > low else 1.0
    middle = (low + high) / 2

    def Fitted(x):
        return min(width - BEARING, max(BEARING, Plain(width / 2 + (x - middle) * factor)))
    return Fitted


def Centre(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2


def Move(strokes, dx, dy):
    return [[(x + dx, y + dy) for x, y in s] for s in strokes]


def Simplified(points):
    """Drops points lying on a straight run between their neighbours."""
    if len(points) < 3:
        return points
    out = [points[0]]
    for p, q in zip(points[1:], points[2:]):
        a = out[-1]
        cross = (p[0] - a[0]) * (q[1] - p[1]) - (p[1] - a[1]) * (q[0] - p[0])
        dot = (p[0] - a[0]) * (q[0] - p[0]) + (p[1] - a[1]) * (q[1] - p[1])
        if cross != 0 or dot < 0:
            out.append(p)
    out.append(points[-1])
    return out


def Deduplicated(strokes):
    """Drops strokes that repeat one already drawn (parallel Hershey strokes
    that rounding put on top of each other)."""
    seen, out = set(), []
    for s in strokes:
        key = tuple(s)
        if key in seen or tuple(reversed(s)) in seen:
            continue
        seen.add(key)
        out.append(s)
    return out


def FontFile(font):
    """The font in the stroked-font file layout."""
    count = font.last - font.first + 1
    glyphs = [font.Glyph(c) for c in range(font.first, font.last + 1)]
    data = bytearray()
    offsets, widths = [], []
    for width, strokes in glyphs:
        offsets.append(len(data))
        widths.append(width)
        for stroke in strokes:
            for i, (x, y) in enumerate(stroke if len(stroke) > 1 else stroke * 2):
                if not (-64 <= x <= 63 and -64 <= y <= 63):
                    raise ValueError("stroke point out of range")
                data.append(0x80 | (x & 0x7F))
                data.append((0x80 if i else 0) | (y & 0x7F))
        data += b"\0\0"
    header = bytearray(16)
    header[0] = 0x2B
    header[1:3] = count.to_bytes(2, "little")
    header[4] = font.first
    header[5:7] = (16 + 3 * count).to_bytes(2, "little")
    header[8] = font.capital
    header[10] = font.descender & 0xFF
    body = header + b"".join(o.to_bytes(2, "little") for o in offsets) + bytes(widths) + data
    text = b"PK\x08\x08BGI Stroked Font V1.1 - " + font.description.encode("ascii") + b"\x1a"
    headerSize = 0x80
    prefix = bytearray(text)
    prefix += headerSize.to_bytes(2, "little") + font.name.encode("ascii") + \
        len(body).to_bytes(2, "little") + bytes([1, 0, 1, 0])
    if len(prefix) > headerSize:
        raise ValueError("description too long")
    prefix += bytes(headerSize - len(prefix))
    return bytes(prefix + body), glyphs
