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

# 8 x 8 drawings of the few characters the VGA-style fonts lack.
DRAWN8 = {
    158: [0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7],  # Pts
    169: [0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00, 0x00],  # reversed not
    236: [0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00],  # infinity
    239: [0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00],  # intersection
    240: [0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00],  # identical to
}

# Glyph 195 of the rich-text 8 x 8 design: a telephone handset.
HANDSET = [0x7E, 0xFF, 0xC3, 0xC3, 0xE7, 0xE7, 0x00, 0x00]


def LoadFont(path):
    if path.endswith(".psf.gz"):
        return sources.ReadPsf(path)
    return sources.ReadPcf(path)


class Design:
    """A cell size with its source fonts (paths) tried in order."""

    def __init__(self, width, height, paths, column=0):
        self.width, self.height, self.column = width, height, column
        self.paths = [p for p in paths if os.path.exists(p)]
        self.fonts = []
        for p in self.paths:
            w, h, table = LoadFont(p)
            if h != height:
                raise ValueError(p + ": wrong height")
            self.fonts.append((w, table))
        self.used = set()

    def Lookup(self, code):
        """Rows of CP437 character code, or None when no source has it."""
        for u in [CP437[code]] + ALTERNATIVES.get(code, []):
            for (w, table), path in zip(self.fonts, self.paths):
                if u in table:
                    self.used.add(os.path.basename(path))
                    return [r << (self.width - w - self.column) if self.width >= w + self.column
                            else r >> (w + self.column - self.width) for r in table[u]]
        return None

    def Glyph(self, code):
        if code == 0:
            return [0] * self.height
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
    names = ["Lat15-", "Uni2-", "Uni1-", "FullGreek-"]
    return Design(8, int(size[3:]), [os.path.join(CONSOLE, n + size + ".psf.gz") for n in names])


def Fixed(height):
    names = ["Lat15-", "Uni2-", "Uni3-", "FullGreek-"]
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
    """A bold variant: every pixel also set one column to its right."""
    mask = (1 << width) - 1
    return [[(r | r >> 1) & mask for r in rows] for rows in glyphs]
