#!/usr/bin/env python3
"""Draws the pictures of the second sample issue (issue21/pictureNN.png), with the drawing
helpers of picgen.py. The issue is the spring graphics special: a morning meadow on the cover,
a turning wire cube in its monitor, and the articles' pictures (the adapters' screens to scale,
a picture dithered point by point, the Mandelbrot set, a tree in blossom).
Run: tools/picgen/issue21.py issue21/   (the output is committed; the build does not run this)

The pages of this issue give colours 1, 6 and 9 of the palette a green scheme on VGA and EGA,
so the article pictures keep off those three colours (on a page they would turn green).
"""
import math
import random
import sys

from picgen import EGA_LEVEL, MONO, Image, cover_halves, picture_saver, ridge, to_mono


def cover(full_h=350):
    """A spring morning: pale sky, sun, green hills, a meadow in flower, the title, a flower
    drawn point by point on a grid, and a monitor whose screen shows the animation."""
    rng = random.Random(21)
    img = Image(640, full_h)
    horizon = 206
    img.shade(0, 0, 639, horizon, lambda x, y: (y / horizon, 9, 11))
    img.disc(566, 62, 34, 14)
    img.disc(566, 62, 26, 15)
    for k in range(3):
        cx, cy = 90 + k * 190, 150 - k * 22
        for j in range(5):
            img.disc(cx + j * 16 - 32, cy - (8 if j in (1, 3) else 0) - (14 if j == 2 else 0), 14, 15, 9)
    for base, rough, colour in [(0.50, 0.06, 3), (0.56, 0.05, 2)]:
        heights = ridge(rng, 640, full_h * base, full_h * rough)
        for x in range(640):
            for y in range(int(heights[x]), horizon + 1):
                img.put(x, y, colour)
    img.shade(0, horizon + 1, 639, full_h - 1, lambda x, y: (0.35 + 0.5 * (y - horizon) / (full_h - horizon), 2, 10))
    for _ in range(260):
        x, y = rng.randrange(640), rng.randrange(horizon + 8, full_h - 2)
        c = rng.choice([12, 13, 14, 15, 12, 14])
        size = 1 + (y - horizon) // 50
        img.rect(x - size, y - size + 1, x + size, y + size - 1, c)
        img.rect(x - size + 1, y - size, x + size - 1, y + size, c)
        img.put(x, y, 14 if c != 14 else 6)
    # The title with a dark shadow, the number and the subject of the issue.
    img.text(36, 28, 'PANTALLA', 0, 5)
    img.text(33, 25, 'PANTALLA', 4, 5)
    img.text(60, 80, '21', 0, 9)
    img.text(56, 76, '21', 13, 9)
    img.text(200, 92, 'ESPECIAL', 1, 3)
    img.text(200, 120, 'GRAFICOS', 1, 3)
    img.text(460, 116, 'PRIMAVERA', 0, 2)
    # A tulip drawn as large points on a grid: the cover's own lesson.
    tulip = ['...R.R.R...', '...RRRRR...', '...RRRRR...', '....RRR....', '.....G.....', '..GG.G.....',
             '...GGG..GG.', '.....GGGG..', '.....G.....', '.....G.....']
    cell, gx, gy = 9, 120, 214
    img.rect(gx - 2, gy - 2, gx + 11 * cell + 1, gy + 10 * cell + 1, 15)
    for r, line in enumerate(tulip):
        for k, ch in enumerate(line):
            c = {'R': 12, 'G': 2}.get(ch)
            if c is not None:
                img.rect(gx + k * cell, gy + r * cell, gx + k * cell + cell - 1, gy + r * cell + cell - 1, c)
    for k in range(12):
        img.line(gx + k * cell - 1, gy - 1, gx + k * cell - 1, gy + 10 * cell - 1, 7)
    for r in range(11):
        img.line(gx - 1, gy + r * cell - 1, gx + 11 * cell - 1, gy + r * cell - 1, 7)
    img.frame(gx - 2, gy - 2, gx + 11 * cell + 1, gy + 10 * cell + 1, 0)
    # The monitor around the animation window at (436, 250), as the title screen places it.
    img.rect(420, 236, 515, 318, 7)
    img.frame(420, 236, 515, 318, 15)
    img.rect(434, 248, 501, 305, 0)
    img.frame(433, 247, 502, 306, 8)
    img.rect(455, 319, 480, 326, 8)
    img.rect(430, 327, 505, 333, 7)
    img.frame(430, 327, 505, 333, 8)
    img.rect(490, 310, 496, 313, 10)
    return img


def cube_strip():
    """28 frames of 64 x 54 in three bands (10, 10, 8): a wire cube turning on black."""
    img = Image(640, 162)
    corners = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    edges = [(a, b) for a in range(8) for b in range(a + 1, 8)
             if sum(1 for i in range(3) if corners[a][i] != corners[b][i]) == 1]
    counts = [10, 10, 8]
    frame = 0
    for band in range(3):
        for c in range(counts[band]):
            turn = frame * 2 * math.pi / 28
            ox, oy = c * 64 + 32, band * 54 + 27
            points = []
            for x, y, z in corners:
                # Turn about the vertical axis, then tilt towards the viewer.
                x, z = x * math.cos(turn) - z * math.sin(turn), x * math.sin(turn) + z * math.cos(turn)
                y, z = y * math.cos(0.5) - z * math.sin(0.5), y * math.sin(0.5) + z * math.cos(0.5)
                scale = 13 / (1 - z * 0.18)
                points.append((ox + int(round(x * scale)), oy + int(round(y * scale)), z))
            for a, b in edges:
                back = points[a][2] + points[b][2] < -0.4
                img.line(points[a][0], points[a][1], points[b][0], points[b][1], 3 if back else 14)
            for x, y, z in points:
                img.put(x, y, 15 if z > -0.2 else 11)
            frame += 1
    return img


def logo(w, h):
    img = Image(w, h, 2)
    img.frame(0, 0, w - 1, h - 1, 15)
    img.frame(3, 3, w - 4, h - 4, 10)
    img.text(16, 8, '21', 14, 6)
    img.text(26, 56, 'PANTALLA', 15, 1)
    return img


# The adapters' screens at their sizes, each in a colour of its own.
ADAPTERS = [('VGA', 640, 480, 4), ('HERCULES', 720, 348, 12), ('EGA', 640, 350, 2), ('CGA', 320, 200, 5)]


def screens(w, h, colours=True):
    """The four adapters' screens as frames from the same corner, to scale, each named (in
    black on two-colour screens, where dithered colours would break the lines)."""
    img = Image(w, h, 15)
    img.frame(0, 0, w - 1, h - 1, 0)
    x0, y0, k = 6, 4, 0.3
    for name, sw, sh, colour in ADAPTERS:
        x2, y2 = x0 + int(sw * k), y0 + int(sh * k)
        for t in range(2):
            img.frame(x0 + t, y0 + t, x2 - t, y2 - t, colour if colours else 0)
    for name, sw, sh, colour in ADAPTERS:
        x2, y2 = x0 + int(sw * k), y0 + int(sh * k)
        y = y0 + 5 if name == 'HERCULES' else y2 - 11
        img.text(x2 - 6 * len(name) - 4, y, name, 0)
    return img


def dithered(w, h):
    """One gradient three ways: two flat colours, an ordered dither, and the dither enlarged."""
    img = Image(w, h, 15)
    img.frame(0, 0, w - 1, h - 1, 0)
    top, bottom = 18, 70
    img.text(8, 6, 'DOS COLORES', 0)
    for x in range(8, w - 8):
        for y in range(top, bottom):
            img.put(x, y, 0 if x < w // 2 else 15)
    img.frame(7, top - 1, w - 8, bottom, 0)
    img.text(8, 76, 'PUNTO A PUNTO', 0)
    img.shade(8, 88, w - 9, 128, lambda x, y: ((x - 8) / (w - 16), 0, 15))
    img.frame(7, 87, w - 8, 128, 0)
    # A piece of the dither drawn eight times larger, with its grid.
    img.text(8, 134, 'AMPLIADO', 0)
    cell, n = 8, 12
    gx, gy = w - 9 - n * cell, 133
    for r in range(2):
        for k in range(n):
            level = (k + 2) / (n + 3)
            on = level * 16 > [[0, 8, 2, 10], [12, 4, 14, 6]][r][k % 4] + 0.5
            img.rect(gx + k * cell, gy + r * cell, gx + k * cell + cell - 1, gy + r * cell + cell - 1, 15 if on else 0)
    for k in range(n + 1):
        img.line(gx + k * cell - 1, gy, gx + k * cell - 1, gy + 2 * cell - 1, 8)
    img.frame(gx - 1, gy - 1, gx + n * cell - 1, gy + 2 * cell - 1, 8)
    return img


def mandelbrot(w, h):
    """The Mandelbrot set as the page's Pascal program draws it: 16 colours by escape time,
    with the colours of the green scheme (1, 6, 9) left out."""
    palette = [2, 3, 10, 11, 15, 14, 12, 4, 5, 13, 7, 8]
    img = Image(w, h, 0)
    for py in range(h):
        for px in range(w):
            cr = -2.2 + 3.0 * px / w
            ci = -1.2 + 2.4 * py / h
            zr = zi = 0.0
            n = 0
            while n < 48 and zr * zr + zi * zi < 4:
                zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
                n += 1
            img.px[py][px] = 0 if n == 48 else palette[n % len(palette)]
    return img


def blossom(w, h):
    """An almond tree in blossom on a green hill, under a pale sky: the farewell's picture."""
    rng = random.Random(2103)
    img = Image(w, h)
    horizon = int(h * 0.72)
    img.shade(0, 0, w - 1, horizon, lambda x, y: (y / horizon, 11, 15))
    img.shade(0, horizon, w - 1, h - 1, lambda x, y: ((y - horizon) / (h - horizon), 10, 2))
    cx = w // 2
    img.poly([(cx - 6, horizon + 16), (cx + 6, horizon + 16), (cx + 4, horizon - 50), (cx - 4, horizon - 50)], 8)
    for a, length in [(-2.3, 50), (-0.8, 55), (-1.6, 40), (-2.7, 36), (-0.4, 38)]:
        x2, y2 = cx + int(math.cos(a) * length), horizon - 50 + int(math.sin(a) * length)
        for t in range(-2, 3):
            img.line(cx + t, horizon - 50, x2 + t // 2, y2, 8)
    for _ in range(420):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(0, 1) ** 0.6
        x = cx + int(r * math.cos(a) * w * 0.36)
        y = horizon - 92 + int(r * math.sin(a) * h * 0.28)
        img.disc(x, y, rng.randint(2, 4), rng.choice([15, 13, 13, 12, 15]))
    for _ in range(30):
        img.put(rng.randrange(w), rng.randrange(horizon + 4, h), rng.choice([15, 13]))
    return img


def main(out):
    save = picture_saver(out)
    full = cover()
    top, bottom = cover_halves(full)
    save(1, top)
    save(2, bottom)
    save(3, logo(100, 70))
    save(4, cube_strip())
    save(5, to_mono(full, EGA_LEVEL), MONO, 1)
    for n, img, mono, caption in [(6, screens(230, 150), screens(230, 150, False), 'Las cuatro pantallas, a escala'),
                                  (8, dithered(230, 150), None, 'Un degradado con dos colores'),
                                  (10, mandelbrot(230, 150), None, 'El conjunto de Mandelbrot'),
                                  (12, blossom(190, 150), None, 'Almendros en flor: hasta el 22')]:
        save(n, img, caption=caption)
        save(n + 1, to_mono(mono or img, EGA_LEVEL), MONO, 1, caption=caption)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'issue21')
