"""The bitmap designs: code page 437 glyphs gathered from console and X11 fonts.

A design is a list of source fonts of one size and style, tried in order;
the first is the design's own font and the others are sibling files of the
same design in the same package that cover what it lacks. A character none
of them has falls back to an alternative code point, then to a glyph drawn
here.
"""

import os

import sources
from cp437 import CP437

CONSOLE = "/usr/share/consolefonts"
MISC = "/usr/share/fonts/X11/misc"

# Stand-ins tried when a source lacks the code page's own code point.
ALTERNATIVES = {16: [0x25B6, 0x25B8], 17: [0x25C0, 0x25C2]}

# 8 x 8 drawings of the characters the VGA-style fonts lack or, in the 8-line
# files, hold garbled (the Greek letters there are shuffled).
DRAWN8 = {
    158: [0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7],  # peseta
    169: [0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00, 0x00],  # reversed not
    224: [0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00],  # alpha
    226: [0x00, 0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0x00],  # Gamma
    227: [0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00],  # pi
    228: [0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00],  # Sigma
    229: [0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00],  # sigma
    231: [0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00],  # tau
    232: [0xFE, 0x38, 0x6C, 0xC6, 0x6C, 0x38, 0xFE, 0x00],  # Phi
    233: [0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00],  # Theta
    234: [0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00],  # Omega
    235: [0x1E, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00],  # delta
    236: [0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00],  # infinity
    237: [0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0],  # phi
    238: [0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00],  # epsilon
    239: [0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00],  # intersection
    240: [0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00],  # identical to
}
GARBLED8 = set(range(224, 240)) - {225, 230}

# Glyph 195 of the rich-text 8 x 8 design: a telephone handset, earpiece at
# the top left, mouthpiece at the bottom right.
HANDSET = [0xC0, 0xE0, 0xF0, 0x60, 0x60, 0x37, 0x1F, 0x0E]


def LoadFont(path):
    if path.endswith(".psf.gz"):
        return sources.ReadPsf(path)
    return sources.ReadPcf(path)


class Design:
    """A cell size with its source fonts (paths) tried in order."""

    def __init__(self, width, height, paths, column=0, drawnFirst=(), replaced=None):
        self.width, self.height, self.column = width, height, column
        self.drawnFirst = set(drawnFirst)
        self.replaced = replaced or {}
        self.paths = [p for p in paths if os.path.exists(p)]
        self.fonts = []
        for p in self.paths:
            w, h, table, primary = LoadFont(p)
            if h != height:
                raise ValueError(p + ": wrong height")
            self.fonts.append((w, table, primary))
        self.used = set()

    def Lookup(self, code):
        """Rows of CP437 character code, or None when no source has it. A font's
        own glyph for the code point is preferred to any font's stand-in."""
        for u in [CP437[code]] + ALTERNATIVES.get(code, []):
            for kind in (2, 1):
                for font, path in zip(self.fonts, self.paths):
                    w, table = font[0], font[kind]
                    if u in table:
                        self.used.add(os.path.basename(path))
                        return [r << (self.width - w - self.column) if self.width >= w + self.column
                                else r >> (w + self.column - self.width) for r in table[u]]
        return None

    def Glyph(self, code):
        if code == 0:
            return [0] * self.height
        if code in self.drawnFirst:
            return FitRows(DRAWN8[code], self.height, self.width)
        if code in self.replaced:
            return self.replaced[code]
        rows = self.Lookup(code)
        if rows is None and code in DRAWN8:
            rows = FitRows(DRAWN8[code], self.height, self.width)
        if rows is None:
            raise KeyError("no glyph for character %d in a %dx%d design" % (code, self.width, self.height))
        return rows


def FitRows(rows8, height, width):
    """An 8 x 8 drawing placed in a taller cell: rows doubled when the cell
    has room for it, centred otherwise."""
    factor = max(1, height // 8)
    rows = [r for r in rows8 for _ in range(factor)]
    top = (height - len(rows)) // 2
    shift = width - 8
    return [0] * top + [r << shift if shift >= 0 else r >> -shift for r in rows] + \
        [0] * (height - top - len(rows))


def Vga(size):
    names = ["Lat15-", "FullGreek-", "Uni2-", "Uni1-"]
    height = int(size[3:])
    replaced = None
    if height == 14:
        # The 14-line files hold ligatures where one half and one quarter
        # belong; the 16-line design's fractions fit in 14 lines.
        tall = Vga("VGA16")
        replaced = {c: tall.Glyph(c)[1:15] for c in (171, 172)}
    return Design(8, height, [os.path.join(CONSOLE, n + size + ".psf.gz") for n in names],
                  drawnFirst=GARBLED8 if height == 8 else (), replaced=replaced)


def Fixed(height):
    names = ["Lat15-", "FullGreek-", "Uni2-", "Uni3-"]
    return Design(8, height, [os.path.join(CONSOLE, "%sFixed%d.psf.gz" % (n, height)) for n in names])


def Table(design, first, last, handset=False):
    """Rows of characters first..last of a design, with the handset at 195."""
    glyphs = []
    for code in range(first, last + 1):
        glyphs.append(HANDSET[:] if handset and code == 195 else design.Glyph(code))
    return glyphs


def Columns(glyphs):
    """5-pixel-wide row glyphs turned into 5 column bytes, bit 7 the top row."""
    out = []
    for rows in glyphs:
        cols = []
        for c in range(5):
            byte = 0
            for r in range(8):
                if rows[r] >> (4 - c) & 1:
                    byte |= 0x80 >> r
            cols.append(byte)
        out.append(cols)
    return out


def Emboldened(glyphs, width):
    """A bold variant: every pixel also set one column to its right, except where that
    would close a one-pixel gap (the inside of "0", "8", "m"), so counters stay open."""
    mask = (1 << width) - 1
    return [[(r | (r >> 1 & ~(r << 1))) & mask for r in rows] for rows in glyphs]
