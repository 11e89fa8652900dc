#!/usr/bin/env python3
"""Draws the sample issue's pictures as 16-colour PNG files (issue/pictureNN.png).

Colour pictures are 4-bit palette PNGs whose indexes are the screen's colour numbers; one-bit
pictures are 1-bit PNGs (index 1 is a set bit); grey pictures use indexes ordered by
brightness, as the grey palette shows them. A caption goes into a tEXt chunk "Caption".
Run: tools/picgen/picgen.py issue/   (the output is committed; the build does not run this)
     tools/picgen/picgen.py --icon share/reader.png   the program's 64 x 64 icon
     tools/picgen/picgen.py --icon web/icon-192.png 3 the web page's icons, 3 and 8 times larger
"""
import math
import random
import struct
import sys
import zlib

EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
GREY = [(g * 4, g * 4, g * 4) for g in [11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 63, 63]]
GREY = [(min(r, 255),) * 3 for r, _, _ in GREY]
MONO = [(0, 0, 0), (255, 255, 255)]

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


class Image:
    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.px = [bytearray([fill]) * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x1, y1, x2, y2, c):
        for y in range(max(0, y1), min(self.h, y2 + 1)):
            row = self.px[y]
            for x in range(max(0, x1), min(self.w, x2 + 1)):
                row[x] = c

    def frame(self, x1, y1, x2, y2, c):
        self.line(x1, y1, x2, y1, c)
        self.line(x2, y1, x2, y2, c)
        self.line(x2, y2, x1, y2, c)
        self.line(x1, y2, x1, y1, c)

    def line(self, x1, y1, x2, y2, c):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x1 < x2 else -1), (1 if y1 < y2 else -1)
        err = dx + dy
        while True:
            self.put(x1, y1, c)
            if x1 == x2 and y1 == y2:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def disc(self, cx, cy, r, c, ry=None):
        ry = ry or r
        for y in range(int(cy - ry), int(cy + ry) + 1):
            t = (y - cy) / ry
            if abs(t) > 1:
                continue
            half = r * math.sqrt(1 - t * t)
            for x in range(int(cx - half), int(cx + half) + 1):
                self.put(x, y, c)

    def poly(self, points, c):
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            xs = []
            for i in range(len(points)):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
                if (y1 <= y < y2) or (y2 <= y < y1):
                    xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(a), int(b) + 1):
                    self.put(x, y, c)

    def shade(self, x1, y1, x2, y2, f):
        """f(x, y) gives a level 0..1 and two colours; an ordered dither mixes them."""
        for y in range(max(0, y1), min(self.h, y2 + 1)):
            for x in range(max(0, x1), min(self.w, x2 + 1)):
                level, dark, light = f(x, y)
                self.px[y][x] = light if level * 16 > BAYER[y % 4][x % 4] + 0.5 else dark

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            rows = FONT.get(ch, FONT[' '])
            for r, bits in enumerate(rows):
                for k in range(5):
                    if bits[k] == '#':
                        self.rect(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1, c)
            x += 6 * scale


FONT = {
    ' ': ['.....'] * 7,
    '0': ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '3': ['####.', '....#', '....#', '.###.', '....#', '....#', '####.'],
    '9': ['.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'D': ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'I': ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    '-': ['.....', '.....', '.....', '#####', '.....', '.....', '.....'],
    '4': ['...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'],
    '5': ['#####', '#....', '####.', '....#', '....#', '#...#', '.###.'],
    '6': ['..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'],
    '7': ['#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'],
    '8': ['.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'G': ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.###.'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'Z': ['#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'],
    'Y': ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'J': ['..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..'],
    '#': ['.#.#.', '.#.#.', '#####', '.#.#.', '#####', '.#.#.', '.#.#.'],
    '.': ['.....', '.....', '.....', '.....', '.....', '.##..', '.##..'],
    ':': ['.....', '.##..', '.##..', '.....', '.##..', '.##..', '.....'],
    '>': ['.#...', '..#..', '...#.', '....#', '...#.', '..#..', '.#...'],
}


def write_png(path, img, palette, bits, caption=None, transparent=None):
    raw = bytearray()
    for row in img.px:
        raw.append(0)
        if bits == 8:
            raw += row
            continue
        per = 8 // bits
        for i in range(0, img.w, per):
            b = 0
            for k in range(per):
                v = row[i + k] if i + k < img.w else 0
                b |= (v & ((1 << bits) - 1)) << (8 - bits * (k + 1))
            raw.append(b)

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    out = b'\x89PNG\r\n\x1a\n'
    out += chunk(b'IHDR', struct.pack('>IIBBBBB', img.w, img.h, bits, 3, 0, 0, 0))
    out += chunk(b'PLTE', bytes(v for rgb in palette[:1 << bits] for v in rgb))
    if transparent is not None:
        out += chunk(b'tRNS', bytes(0 if i == transparent else 255 for i in range(transparent + 1)))
    if caption:
        out += chunk(b'tEXt', b'Caption\0' + caption.encode('latin-1'))
    out += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    out += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(out)


# --- Scenes ---------------------------------------------------------------------------

def ridge(rng, w, base, rough, steps=7):
    """Heights of a mountain ridge by midpoint displacement."""
    n = 1 << steps
    h = [0.0] * (n + 1)
    h[0], h[n] = base + rng.uniform(-rough, rough), base + rng.uniform(-rough, rough)
    step, amp = n, rough
    while step > 1:
        for i in range(0, n, step):
            h[i + step // 2] = (h[i] + h[i + step]) / 2 + rng.uniform(-amp, amp)
        step //= 2
        amp *= 0.55
    return [h[int(x * n / max(1, w - 1))] for x in range(w)]


def landscape(w, h, seed, sky, sun, hills, water):
    """A dithered landscape: sky gradient, sun, ridges, and a lake with a reflection."""
    rng = random.Random(seed)
    img = Image(w, h)
    horizon = int(h * 0.62)
    top, bottom = sky
    img.shade(0, 0, w - 1, horizon, lambda x, y: (y / horizon, top, bottom))
    sx, sy, sr, sc = sun
    img.disc(int(w * sx), int(h * sy), sr, sc)
    for k, (base, rough, c) in enumerate(hills):
        heights = ridge(rng, w, h * base, h * rough)
        for x in range(w):
            for y in range(int(heights[x]), horizon + 1):
                img.put(x, y, c)
    wa, wb = water
    for y in range(horizon + 1, h):
        mirror = 2 * horizon - y
        for x in range(w):
            c = img.px[mirror][x] if mirror >= 0 else wa
            wave = (x // 3 + y * 7) % 11 == 0
            img.px[y][x] = wb if wave else (c if (x + y) % 2 else wa)
    return img


def computer(w, h, colours=True):
    """A desk computer: monitor with a text screen, case with a floppy slot, keyboard."""
    ink, paper = (0, 15)
    img = Image(w, h, 7 if colours else 1)
    mx1, my1, mx2, my2 = w // 6, h // 12, w - w // 6, int(h * 0.62)
    img.rect(mx1, my1, mx2, my2, 8 if colours else 1)
    img.frame(mx1, my1, mx2, my2, ink)
    sx1, sy1, sx2, sy2 = mx1 + 12, my1 + 10, mx2 - 12, my2 - 16
    img.rect(sx1, sy1, sx2, sy2, 1 if colours else 0)
    for r, y in enumerate(range(sy1 + 6, sy2 - 6, 9)):
        length = (sx2 - sx1 - 16) * (0.4 + 0.6 * ((r * 37) % 10) / 10)
        img.rect(sx1 + 8, y, sx1 + 8 + int(length), y + 3, 11 if colours else 1)
    img.rect(mx2 - 30, my2 - 11, mx2 - 22, my2 - 5, 10 if colours else 0)
    img.frame(mx1 + 5, my1 + 5, mx2 - 5, my2 - 5, ink)
    cy1 = my2 + 6
    img.rect(w // 10, cy1, w - w // 10, cy1 + h // 8, 7 if colours else 1)
    img.frame(w // 10, cy1, w - w // 10, cy1 + h // 8, ink)
    img.rect(w // 2 + 10, cy1 + 8, w - w // 10 - 14, cy1 + 12, ink)
    ky1 = cy1 + h // 8 + 8
    img.poly([(w // 12, h - 4), (w - w // 12, h - 4), (w - w // 8, ky1), (w // 8, ky1)], 8 if colours else 1)
    img.poly([(w // 12, h - 4), (w - w // 12, h - 4), (w - w // 8, ky1), (w // 8, ky1)], 8 if colours else 1)
    for row in range(3):
        y = ky1 + 4 + row * ((h - 8 - ky1) // 3)
        for k in range(14):
            x = w // 8 + 6 + k * ((w - w // 4) // 14)
            img.rect(x, y, x + (w - w // 4) // 14 - 4, y + (h - 8 - ky1) // 3 - 4, paper if colours else 0)
    return img


def to_mono(img, threshold_map):
    """One-bit version: a colour is set when its brightness passes the dither threshold."""
    out = Image(img.w, img.h)
    for y in range(img.h):
        for x in range(img.w):
            level = threshold_map[img.px[y][x]]
            out.px[y][x] = 1 if level * 16 > BAYER[y % 4][x % 4] + 0.5 else 0
    return out


EGA_LEVEL = [0.0, 0.25, 0.4, 0.5, 0.35, 0.45, 0.45, 0.7, 0.3, 0.6, 0.75, 0.85, 0.7, 0.75, 0.9, 1.0]
GREY_LEVEL = [i / 15 for i in range(16)]


def grey_scene(w, h, seed, tower):
    """A scene in grey levels 0 (dark) .. 15 (light): sky, hills, and a lighthouse or a tree."""
    rng = random.Random(seed)
    img = Image(w, h)
    horizon = int(h * 0.7)
    for y in range(h):
        for x in range(w):
            if y <= horizon:
                v = 14 - 10 * y / horizon
            else:
                v = 4 + 3 * (y - horizon) / (h - horizon)
            v += (BAYER[y % 4][x % 4] - 7.5) / 16
            img.px[y][x] = max(0, min(15, int(round(v))))
    heights = ridge(rng, w, h * 0.6, h * 0.08)
    for x in range(w):
        for y in range(int(heights[x]), horizon + 1):
            img.put(x, y, 3 + (x + y) % 2)
    cx = w // 2
    if tower:
        img.poly([(cx - 16, horizon + 20), (cx + 16, horizon + 20), (cx + 9, h // 5), (cx - 9, h // 5)], 13)
        for k in range(4):
            y = h // 5 + 18 + k * (horizon - h // 5) // 4
            img.rect(cx - 14, y, cx + 14, y + 8, 2)
        img.rect(cx - 12, h // 5 - 18, cx + 12, h // 5, 15)
        img.poly([(cx - 14, h // 5 - 18), (cx + 14, h // 5 - 18), (cx, h // 5 - 34)], 1)
        img.poly([(cx + 12, h // 5 - 12), (w - 1, h // 5 - 40), (w - 1, h // 5 + 20)], 12)
    else:
        img.rect(cx - 6, int(h * 0.4), cx + 6, horizon + 10, 1)
        for k in range(40):
            a = rng.uniform(0, 2 * math.pi)
            r = rng.uniform(0, w * 0.22)
            img.disc(cx + int(r * math.cos(a)), int(h * 0.33 + 0.6 * r * math.sin(a)), rng.randint(8, 18),
                     rng.choice([2, 3, 5]))
    return img


def sun_stripes(img, cx, cy, r, colours, y_from, y_to, stripe_from):
    """The retro sun: a disc in bands of colour, cut by gaps that widen downwards."""
    for y in range(max(y_from, int(cy - r)), min(y_to, int(cy + r) + 1)):
        t = (y - cy) / r
        if abs(t) > 1:
            continue
        if y > stripe_from and (y - stripe_from) % 14 < 2 + (y - stripe_from) // 20:
            continue
        half = r * math.sqrt(1 - t * t)
        band = colours[min(len(colours) - 1, int((y - (cy - r)) / (2 * r) * len(colours) * 1.6))]
        for x in range(int(cx - half), int(cx + half) + 1):
            img.put(x, y - y_from, band)


def cover(full_h=350):
    """The full cover 640 x 350: night sky, stars, the sun on the horizon, a grid floor and
    a monitor whose screen shows the animation."""
    rng = random.Random(20)
    img = Image(640, full_h)
    horizon = 190
    img.shade(0, 0, 639, horizon, lambda x, y: (y / horizon * 0.9, 0, 1))
    for _ in range(180):
        x, y = rng.randrange(640), rng.randrange(horizon - 40)
        img.put(x, y, rng.choice([7, 15, 11, 8]))
    sun_stripes(img, 320, horizon, 120, [14, 14, 12, 12, 13, 5], 0, horizon + 1, horizon - 70)
    heights = ridge(rng, 640, horizon - 20, 18)
    for x in range(640):
        for y in range(int(heights[x]), horizon + 1):
            img.put(x, y, 8 if (x // 2 + y) % 5 else 1)
    img.rect(0, horizon + 1, 639, full_h - 1, 0)
    for k in range(1, 12):
        y = horizon + int((full_h - horizon) * (k / 11) ** 2)
        img.line(0, y, 639, y, 5)
    for k in range(-16, 17):
        img.line(320 + k * 12, horizon + 1, 320 + k * 90, full_h - 1, 5)
    img.text(40, 40, 'PANTALLA', 15, 5)
    img.text(42, 42, 'PANTALLA', 9, 5)
    img.text(60, 95, '20', 14, 9)
    img.text(470, 30, 'NUMERO 20', 11, 2)
    # The monitor around the animation window at (436, 250).
    img.rect(420, 236, 515, 318, 7)
    img.frame(420, 236, 515, 318, 15)
    img.rect(434, 248, 501, 305, 0)
    img.frame(433, 247, 502, 306, 8)
    img.rect(455, 319, 480, 326, 8)
    img.rect(430, 327, 505, 333, 7)
    img.rect(490, 310, 496, 313, 10)
    return img


def globe_strip():
    """28 frames of 64 x 54 in three bands: a turning globe."""
    img = Image(640, 162)
    rng = random.Random(7)
    blobs = [(rng.uniform(0, 2 * math.pi), rng.uniform(-1.0, 1.0), rng.uniform(0.25, 0.6)) for _ in range(9)]
    counts = [10, 10, 8]
    frame = 0
    for band in range(3):
        for c in range(counts[band]):
            turn = frame * 2 * math.pi / 28
            ox, oy = c * 64 + 32, band * 54 + 27
            r = 22
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    d2 = dx * dx + dy * dy
                    if d2 > r * r:
                        continue
                    lat = math.asin(dy / r)
                    z = math.sqrt(max(0.0, r * r - d2))
                    lon = math.atan2(dx, z) + turn
                    land = any(math.hypot(((lon - bl + math.pi) % (2 * math.pi)) - math.pi, lat - bt) < bs
                               for bl, bt, bs in blobs)
                    lit = z / r
                    if land:
                        col = 10 if lit * 16 > BAYER[dy % 4][dx % 4] + 4 else 2
                    else:
                        col = 9 if lit * 16 > BAYER[dy % 4][dx % 4] + 6 else 1
                    if d2 > (r - 1) ** 2:
                        col = 3
                    img.put(ox + dx, oy + dy, col)
            img.put(ox + 14, oy - 14, 15)
            frame += 1
    return img


def diagram(w, h):
    """The labelled diagram as a one-bit line drawing: black lines on white."""
    img = Image(w, h, 1)
    mx1, my1, mx2, my2 = 30, 20, w - 30, 170
    img.frame(mx1, my1, mx2, my2, 0)
    img.frame(mx1 + 10, my1 + 10, mx2 - 10, my2 - 22, 0)
    img.frame(mx1 + 14, my1 + 14, mx2 - 14, my2 - 26, 0)
    for y in range(my1 + 24, my2 - 32, 10):
        img.line(mx1 + 24, y, mx1 + 24 + (y * 13) % (mx2 - mx1 - 60), y, 0)
    img.disc(mx2 - 24, my2 - 11, 3, 0)
    img.frame(mx1 + 40, my2, mx2 - 40, my2 + 10, 0)
    img.frame(10, my2 + 12, w - 10, my2 + 40, 0)
    img.rect(w // 2 + 20, my2 + 22, w - 30, my2 + 25, 0)
    img.frame(20, my2 + 20, 50, my2 + 30, 0)
    img.poly([(6, h - 6), (w - 6, h - 6), (w - 20, h - 40), (20, h - 40)], 0)
    img.poly([(9, h - 8), (w - 9, h - 8), (w - 22, h - 38), (22, h - 38)], 1)
    for row in range(3):
        for k in range(15):
            x = 28 + k * ((w - 56) // 15)
            y = h - 36 + row * 9
            img.frame(x, y, x + (w - 56) // 15 - 3, y + 6, 0)
    return img


def logo(w, h):
    img = Image(w, h, 1)
    img.frame(0, 0, w - 1, h - 1, 15)
    img.frame(3, 3, w - 4, h - 4, 9)
    img.text(16, 8, '20', 14, 6)
    img.text(26, 56, 'PANTALLA', 11, 1)
    return img


def star(w, h):
    """A one-bit star burst for the transition orders."""
    img = Image(w, h)
    cx, cy = w // 2, h // 2
    for k in range(24):
        a = k * math.pi / 12
        img.line(cx, cy, cx + int(math.cos(a) * w * 0.48), cy + int(math.sin(a) * h * 0.48), 1)
    img.disc(cx, cy, 18, 1)
    img.disc(cx, cy, 10, 0)
    img.frame(0, 0, w - 1, h - 1, 1)
    return img


def scaled(img, k):
    """The picture with each pixel drawn as a k x k square (the web page's larger icons)."""
    out = Image(img.w * k, img.h * k)
    for y in range(out.h):
        src = img.px[y // k]
        out.px[y] = bytearray(src[x // k] for x in range(out.w))
    return out


def icon():
    """The program's icon, 64 x 64: the cover's monitor with its sunset and the number.
    Index 0 is transparent, so black is drawn as dark grey."""
    img = Image(64, 64)
    img.rect(2, 4, 61, 49, 7)
    img.frame(2, 4, 61, 49, 15)
    img.frame(3, 5, 60, 48, 8)
    img.shade(7, 9, 56, 31, lambda x, y: ((y - 9) / 22 * 0.9, 1, 5))
    sun_stripes(img, 32, 31, 14, [14, 14, 12, 12, 13], 0, 32, 24)
    img.rect(7, 32, 56, 44, 8)
    for k in range(1, 4):
        img.line(7, 32 + k * k + k, 56, 32 + k * k + k, 5)
    for k in range(-3, 4):
        img.line(32 + k * 3, 32, 32 + k * 8, 44, 5)
    img.frame(6, 8, 57, 45, 8)
    img.text(10, 11, '20', 15, 1)
    img.rect(26, 50, 37, 54, 8)
    img.rect(14, 55, 49, 59, 7)
    img.frame(14, 55, 49, 59, 8)
    img.rect(52, 44, 55, 46, 10)
    return img


def lighthouse(w, h):
    """A lighthouse at dusk on its rock, its beam over the sea: the farewell's picture."""
    rng = random.Random(36)
    img = Image(w, h)
    horizon = int(h * 0.68)
    img.shade(0, 0, w - 1, horizon, lambda x, y: (y / horizon, 1, 5))
    for _ in range(40):
        img.put(rng.randrange(w), rng.randrange(horizon // 2), rng.choice([15, 7, 11]))
    img.shade(0, horizon + 1, w - 1, h - 1, lambda x, y: ((y - horizon) / (h - horizon) * 0.8, 1, 0))
    for y in range(horizon + 3, h, 5):
        for x in range((y * 7) % 11, w, 13):
            img.line(x, y, x + 4, y, 9)
    cx, top = w // 2 + 20, int(h * 0.2)
    img.poly([(cx - 58, horizon + 34), (cx - 36, horizon + 4), (cx - 20, horizon - 10), (cx + 22, horizon - 12),
              (cx + 40, horizon + 2), (cx + 62, horizon + 34)], 8)
    img.poly([(cx - 50, horizon + 34), (cx - 30, horizon + 10), (cx + 30, horizon + 6), (cx + 52, horizon + 34)], 0)
    for k in range(6):
        img.line(cx - 70 + k * 4, horizon + 38 + k * 3, cx + 74 - k * 4, horizon + 38 + k * 3, 9)
    img.poly([(cx - 15, horizon - 10), (cx + 15, horizon - 10), (cx + 9, top + 22), (cx - 9, top + 22)], 15)
    for k in range(3):
        y = top + 40 + k * (horizon - top - 50) // 3
        img.poly([(cx - 10 - k * 2, y + 14), (cx + 10 + k * 2, y + 14), (cx + 10 + k * 2, y), (cx - 10 - k * 2, y)], 4)
    img.rect(cx - 12, top + 18, cx + 12, top + 22, 8)
    img.rect(cx - 8, top + 4, cx + 8, top + 17, 14)
    img.poly([(cx - 11, top + 4), (cx + 11, top + 4), (cx, top - 8)], 4)
    img.poly([(cx - 8, top + 8), (0, top - 24), (0, top + 34)], 14)
    return img


def sprite(img, x, y, rows, colours, scale=1):
    """Draws a pixel-art sprite: each character of rows names a colour in colours ('.' is clear)."""
    for r, line in enumerate(rows):
        for k, ch in enumerate(line):
            if ch in colours:
                img.rect(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1,
                         colours[ch])


KING = ['.......##.......', '......####......', '.......##.......', '...###.##.###...', '..#####..#####..',
        '.######..######.', '.######..######.', '.##############.', '..############..', '...##########...',
        '....########....', '....########....', '...##########...', '..############..', '..############..',
        '................']
QUEEN = ['..#....#....#...', '.###..###..###..', '..#....#....#...', '..##..###..##...', '..###.###.###...',
         '...#########....', '...#########....', '....#######.....', '....#######.....', '.....#####......',
         '....#######.....', '...#########....', '..###########...', '..###########...', '................',
         '................']
PAWN = ['................', '................', '......####......', '.....######.....', '.....######.....',
        '......####......', '.......##.......', '......####......', '.....######.....', '.....######.....',
        '....########....', '...##########...', '..############..', '..############..', '................',
        '................']


def piece(img, x, y, shape, white):
    """A piece with a dark outline, so that white pieces stand out on light squares too."""
    body = 15 if white else 0
    edge = 0 if white else 8
    for r, line in enumerate(shape):
        for k, ch in enumerate(line):
            if ch != '#':
                continue
            img.put(x + k, y + r, body)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                rr, kk = r + dy, k + dx
                inside = 0 <= rr < 16 and 0 <= kk < 16 and shape[rr][kk] == '#'
                if not inside and img.px[y + rr][x + kk] != body:
                    img.put(x + kk, y + rr, edge)


def chess_board(pieces, cell=20):
    """An 8 x 8 board with coordinates: pieces are (file 0..7, rank 0..7, shape, white)."""
    margin = 10
    size = 8 * cell + 2 * margin
    img = Image(size, size, 6)
    img.frame(margin - 2, margin - 2, margin + 8 * cell + 1, margin + 8 * cell + 1, 0)
    for f in range(8):
        for r in range(8):
            x, y = margin + f * cell, margin + (7 - r) * cell
            img.rect(x, y, x + cell - 1, y + cell - 1, 14 if (f + r) % 2 else 2)
    for f, r, shape, white in pieces:
        piece(img, margin + f * cell + (cell - 16) // 2, margin + (7 - r) * cell + (cell - 16) // 2 + 1, shape, white)
    for f in range(8):
        img.text(margin + f * cell + cell // 2 - 2, margin + 8 * cell + 2, 'ABCDEFGH'[f], 15)
    for r in range(8):
        img.text(2, margin + (7 - r) * cell + cell // 2 - 3, str(r + 1), 15)
    return img


def bar_chart(w, h, title, bars, top):
    """Bars with their values written above them: bars are (label, value, colour)."""
    img = Image(w, h, 15)
    img.frame(0, 0, w - 1, h - 1, 0)
    img.text(8, 6, title, 1)
    base, left, right = h - 20, 24, w - 10
    img.line(left, 20, left, base, 0)
    img.line(left, base, right, base, 0)
    for v in range(0, top + 1, 2):
        y = base - (base - 24) * v // top
        img.line(left - 3, y, left, y, 0)
        img.text(left - 16 + (6 if v < 10 else 0), y - 3, str(v), 0)
    slot = (right - left) // len(bars)
    for k, (label, value, colour) in enumerate(bars):
        x1 = left + k * slot + slot // 5
        x2 = left + (k + 1) * slot - slot // 5
        y = base - (base - 24) * value // top
        img.rect(x1, y, x2, base - 1, colour)
        img.frame(x1, y, x2, base - 1, 0)
        img.text((x1 + x2) // 2 - 3 * len(str(value)) + 1, y - 10, str(value), 0)
        img.text((x1 + x2) // 2 - 3 * len(label) + 1, base + 6, label, 0)
    return img


def tracker(w, h):
    """A tracker's pattern screen: four channels of notes scrolling past a bar."""
    img = Image(w, h, 1)
    img.rect(0, 0, w - 1, 12, 7)
    img.text(4, 3, 'PATRON 05   BPM 125', 0)
    notes = [['C-3', '---', 'E-3', '---', 'G-3', '---', 'E-3', '---', 'C-3', '---', 'D-3', '---', 'E-3', '---'],
             ['C-2', '---', '---', '---', 'G-1', '---', '---', '---', 'A-1', '---', '---', '---', 'F-1', '---'],
             ['BOM', '---', 'CAJ', '---', 'BOM', 'BOM', 'CAJ', '---', 'BOM', '---', 'CAJ', '---', 'BOM', 'CAJ'],
             ['E-4', 'G-4', 'C-5', 'G-4', 'E-4', 'G-4', 'C-5', 'G-4', 'F-4', 'A-4', 'C-5', 'A-4', 'D-4', 'G-4']]
    colw = (w - 22) // 4
    for row in range(14):
        y = 17 + row * 9
        if row == 6:
            img.rect(0, y - 1, w - 1, y + 7, 9)
        img.text(2, y, '%02d' % (row + 24), 11 if row != 6 else 15)
        for c in range(4):
            x = 20 + c * colw
            img.line(x - 3, 14, x - 3, h - 1, 8)
            note = notes[c][row]
            img.text(x + 2, y, note, 15 if row == 6 else (14 if note != '---' else 8))
    return img


def portrait(w, h):
    """A woman at her desk in pixel art: dark hair, glasses, a red jersey, a monitor behind."""
    img = Image(w, h, 3)
    img.shade(0, 0, w - 1, h - 1, lambda x, y: (y / h, 3, 1))
    img.rect(w - 46, 24, w - 6, 60, 8)
    img.frame(w - 46, 24, w - 6, 60, 0)
    img.rect(w - 41, 29, w - 11, 55, 1)
    for k in range(4):
        img.rect(w - 38, 32 + 5 * k, w - 38 + 8 + (k * 7) % 17, 33 + 5 * k, 10)
    cx = w // 2 - 8
    shadow, hair = 6, 0
    img.disc(cx, 58, 30, hair, 36)
    img.poly([(cx - 50, h), (cx - 40, h - 56), (cx - 16, h - 70), (cx + 16, h - 70), (cx + 40, h - 56), (cx + 50, h)], 4)
    img.poly([(cx - 13, h - 70), (cx, h - 54), (cx + 13, h - 70)], 12)
    for k in range(4):
        img.line(cx - 44 + k * 2, h - 30 + k * 6, cx + 44 - k * 2, h - 30 + k * 6, 12)
    # Skin: light red and yellow dithered together give a warm tone on sixteen colours.
    img.shade(cx - 8, 80, cx + 8, h - 66, lambda x, y: (0.5, 12, 14))
    face = Image(w, h, 255)
    face.disc(cx, 62, 19, 1, 24)
    for y in range(h):
        for x in range(w):
            if face.px[y][x] == 1:
                img.px[y][x] = 14 if (x + y) % 2 else 12
    img.rect(cx - 20, 34, cx + 20, 44, hair)
    img.disc(cx - 13, 42, 9, hair, 7)
    img.disc(cx + 15, 40, 6, hair, 5)
    img.rect(cx - 14, 58, cx - 4, 64, 0)
    img.rect(cx + 4, 58, cx + 14, 64, 0)
    img.rect(cx - 12, 59, cx - 6, 63, 11)
    img.rect(cx + 6, 59, cx + 12, 63, 11)
    img.rect(cx - 10, 60, cx - 9, 62, 0)
    img.rect(cx + 8, 60, cx + 9, 62, 0)
    img.line(cx - 4, 60, cx + 4, 60, 0)
    img.line(cx, 66, cx + 2, 72, shadow)
    img.line(cx - 6, 77, cx + 6, 77, 4)
    img.line(cx - 4, 78, cx + 4, 78, 4)
    img.line(cx - 19, 62, cx - 19, 68, shadow)
    img.line(cx + 19, 62, cx + 19, 68, shadow)
    return img


def sound_card(w, h):
    """A sound card seen from above: the board, its chips, the edge connector and the bracket."""
    img = Image(w, h, 0)
    img.rect(0, 6, w - 12, h - 14, 2)
    img.frame(0, 6, w - 12, h - 14, 10)
    for k in range(12):
        img.rect(8 + k * 6, h - 13, 11 + k * 6, h - 6, 14)
    img.rect(w - 10, 0, w - 4, h - 10, 7)
    for y in (10, 24, 38):
        img.disc(w - 7, y, 3, 8)
    img.rect(10, 12, 34, 26, 0)
    img.text(12, 16, 'FM', 15)
    img.rect(42, 12, 62, 22, 0)
    img.rect(10, 32, 24, 40, 0)
    img.rect(30, 32, 60, 40, 8)
    for k in range(5):
        img.line(66 + k * 4, 14, 66 + k * 4, 40, 14)
    img.disc(20, 48, 4, 1)
    img.disc(34, 48, 4, 4)
    return img


def flow(w, h):
    """From the program to the speaker: boxes and arrows."""
    img = Image(w, h, 15)
    img.frame(0, 0, w - 1, h - 1, 0)
    boxes = [(8, 24, 66, 58, 9, 'PASCAL'), (82, 24, 136, 58, 10, '8253'), (152, 24, w - 9, 58, 12, 'ALTAVOZ')]
    for x1, y1, x2, y2, c, label in boxes:
        img.rect(x1, y1, x2, y2, c)
        img.frame(x1, y1, x2, y2, 0)
        img.text((x1 + x2) // 2 - 3 * len(label) + 1, y1 + 14, label, 0)
    for x in (66, 136):
        img.line(x + 2, 41, x + 14, 41, 0)
        img.poly([(x + 10, 37), (x + 15, 41), (x + 10, 45)], 0)
    img.text(10, 8, 'SOUND 440', 1)
    img.text(86, 8, ':2712', 1)
    for k in range(8):
        x = 20 + k * 22
        img.line(x, 92, x, 76, 0)
        img.line(x, 76, x + 11, 76, 0)
        img.line(x + 11, 76, x + 11, 92, 0)
        img.line(x + 11, 92, x + 22, 92, 0)
    img.text(10, h - 12, 'ONDA CUADRADA DE 440 HZ', 1)
    return img


def picture_saver(out):
    """save(n, img, ...) writes an issue's picture n as out/pictureNN.png."""
    def save(n, img, palette=EGA, bits=4, caption=None):
        write_png(f'{out}/picture{n:02d}.png', img, palette, bits, caption)
    return save


def cover_halves(full):
    """The title screen's cover as its two pictures: the upper 175 rows and the lower 174."""
    top, bottom = Image(640, 175), Image(640, 174)
    top.px = full.px[:175]
    bottom.px = full.px[175:349]
    return top, bottom


def main(out):
    save = picture_saver(out)
    full = cover()
    top, bottom = cover_halves(full)
    save(1, top)
    save(2, bottom)
    save(3, logo(100, 70))
    save(4, globe_strip())
    save(5, to_mono(full, EGA_LEVEL), MONO, 1)
    # The elements name pictures 1 .. 24 by number; the ones no page of this issue shows are kept
    # as empty one-row slots (8 x 1) so that the numbers of the others stay.
    for n in (6, 7, 8, 12, 19, 20, 21, 22, 23):
        save(n, Image(8, 1))
    pc = computer(240, 150)
    chart = flow(220, 110)
    save(9, chart, caption='Del programa al altavoz')
    save(33, to_mono(chart, EGA_LEVEL), MONO, 1, caption='Del programa al altavoz')
    day = landscape(400, 250, 10, (9, 11), (0.8, 0.2, 20, 14), [(0.4, 0.12, 8), (0.5, 0.1, 6), (0.58, 0.06, 2)], (1, 3))
    save(10, day)
    small = landscape(400, 160, 10, (9, 11), (0.8, 0.2, 16, 14), [(0.4, 0.12, 8), (0.5, 0.1, 6), (0.58, 0.06, 2)], (1, 3))
    save(11, to_mono(small, EGA_LEVEL), MONO, 1)
    sunset = landscape(420, 240, 13, (5, 12), (0.5, 0.55, 40, 14), [(0.35, 0.12, 8), (0.5, 0.08, 0)], (1, 5))
    save(13, sunset)
    save(14, diagram(260, 240), MONO, 1)
    g0 = grey_scene(356, 260, 15, True)
    save(15, g0, GREY)
    save(16, to_mono(g0, GREY_LEVEL), MONO, 1)
    # The sierra of picture 10 by night (the same seed and ridges), shown centred on page 25.
    night = landscape(400, 250, 10, (0, 1), (0.2, 0.2, 14, 15), [(0.4, 0.12, 8), (0.5, 0.1, 0), (0.58, 0.06, 2)], (0, 1))
    for k in range(40):
        x, y = (k * 97 + 13) % 400, (k * 53 + 7) % 64
        if night.px[y][x] in (0, 1) and abs(x - 80) + abs(y - 50) > 24:
            night.put(x, y, 15 if k % 3 else 7)
    save(17, night)
    save(18, star(100, 100), MONO, 1)
    save(25, to_mono(pc, EGA_LEVEL), MONO, 1, caption='Un ordenador de 1993')
    screen = tracker(240, 150)
    save(26, screen, caption='Un tracker: cuatro pistas de notas')
    # On two-colour screens the tracker is white writing on black, as a monochrome monitor shows it.
    screen_level = [0.0] * 16
    for c in (7, 11, 14, 15):
        screen_level[c] = 1.0
    screen_level[9] = 0.3
    save(27, to_mono(screen, screen_level), MONO, 1, caption='Un tracker: cuatro pistas de notas')
    face = portrait(150, 170)
    save(28, face, caption='Elena Ruiz, programadora de juegos')
    save(29, to_mono(face, EGA_LEVEL), MONO, 1, caption='Elena Ruiz, programadora de juegos')
    # The marks of the sound test (page 8): speaker, printer-port converter, Sound Source, Sound Blaster.
    marks = bar_chart(240, 150, 'NOTA DE 0 A 10', [('PC', 3, 8), ('LPT', 6, 9), ('SS', 5, 10), ('SB', 9, 12)], 10)
    save(30, marks, caption='La nota de cada salida de sonido')
    save(31, to_mono(marks, EGA_LEVEL), MONO, 1, caption='La nota de cada salida de sonido')
    save(32, sound_card(100, 70))
    # The problem of page 16: white Kc6, Qd1; black Kc8, pawn b7 (1. Kb6 Kb8 2. Qd8 mate).
    board = chess_board([(2, 5, KING, True), (3, 0, QUEEN, True), (2, 7, KING, False), (1, 6, PAWN, False)])
    save(34, board, caption='Juegan las blancas y dan mate en dos')
    board_level = list(EGA_LEVEL)
    board_level[14], board_level[2], board_level[6], board_level[8] = 1.0, 0.3, 0.0, 0.0
    save(35, to_mono(board, board_level), MONO, 1, caption='Juegan las blancas y dan mate en dos')
    light = lighthouse(190, 240)
    save(36, light, caption='Hasta el número 21')
    save(37, to_mono(light, EGA_LEVEL), MONO, 1, caption='Hasta el número 21')
    coast = landscape(480, 200, 24, (3, 11), (0.15, 0.25, 24, 14), [(0.42, 0.1, 2), (0.55, 0.07, 10)], (1, 3))
    save(24, coast)
    # One-bit siblings of the gallery's sunset and coast, placed with their captions on two-colour screens.
    save(38, to_mono(sunset, EGA_LEVEL), MONO, 1, caption='Puesta de sol sobre el embalse')
    save(39, to_mono(coast, EGA_LEVEL), MONO, 1, caption='La costa por la mañana')
    night_level = list(EGA_LEVEL)
    night_level[1], night_level[8] = 0.1, 0.5
    save(40, to_mono(night, night_level), MONO, 1, caption='La misma sierra, de noche')


if __name__ == '__main__':
    if len(sys.argv) > 2 and sys.argv[1] == '--icon':
        write_png(sys.argv[2], scaled(icon(), int(sys.argv[3]) if len(sys.argv) > 3 else 1), EGA, 4, transparent=0)
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else 'issue')
