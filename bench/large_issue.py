#!/usr/bin/env python3
"""Writes the source tree of the largest issue the format takes, for the scale benchmarks.

    bench/large_issue.py SAMPLE_SOURCE_DIR OUT_DIR

48 sections (the most a directory holds), every one filled to the 34815 bytes a section may
unpack to: section 1 keeps the sample's help, first and contents pages, the others hold 49
pages each (the most a section takes), made from the sample's ordinary pages in turn, with
each section's string table; 49 pictures (the most), each a 640 x 204 colour picture (the
largest full-width one, 65284 bytes unpacked); 47 layout records (the most the reader keeps)
and a jump list of 20 pages. The message catalogue is the sample's. `cpz build OUT_DIR ISSUE`
then makes the archive.
"""
import random
import re
import struct
import sys
import zlib
from pathlib import Path

SECTION_LIMIT = 34815
MAX_SECTIONS = 48
MAX_PAGES = 49
MAX_PICTURES = 49
MAX_RECORDS = 47
MAX_JUMPS = 20

ESCAPE = re.compile(r"\\(\\|x[0-9A-Fa-f]{2}|<[A-Z0-9]+>)")


def encoded_length(text):
    """Bytes the text takes in the archive: an escape or a character is one byte, a line
    break two (CR LF); the file's last line break is not part of the text."""
    if text.endswith("\n"):
        text = text[:-1]
    return len(ESCAPE.sub("_", text)) + text.count("\n")


def split_section(text):
    """A section's pages (each ending with its \\<PAGE> line) and the rest: the string table
    and the end byte."""
    pages, current = [], []
    lines = text.split("\n")
    for at, line in enumerate(lines):
        current.append(line)
        if line.startswith("\\<PAGE>"):
            pages.append("\n".join(current) + "\n")
            current = []
    return pages, "\n".join(current)


def fill_section(pages, tail, count):
    """Up to `count` pages taken from `pages` in turn, then the tail, padded to the section
    limit by lengthening the last page's comment line (the reader skips it)."""
    chosen = []
    while len(chosen) < count:
        page = pages[len(chosen) % len(pages)]
        if encoded_length("".join(chosen) + page + tail) > SECTION_LIMIT - 8:
            break
        chosen.append(page)
    body = "".join(chosen)
    missing = SECTION_LIMIT - encoded_length(body + tail)
    last = chosen[-1].rstrip("\n")
    words = " relleno hasta el final de la sección" * (missing // 37 + 1)
    body = body[: len(body) - len(chosen[-1])] + last + words[:missing] + "\n"
    text = body + tail
    assert encoded_length(text) == SECTION_LIMIT, encoded_length(text)
    return text, len(chosen)


def png(width, height, rows, palette):
    """An 8-bit palette PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(palette)) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def landscape(number, width=640, height=204):
    """A picture of sky bands, a sun, two ridges of hills and a few houses, different for
    every number: shapes that pack as the sample's drawn pictures do."""
    rnd = random.Random(number)
    sun_x, sun_y, sun_r = rnd.randrange(60, width - 60), rnd.randrange(20, 70), rnd.randrange(12, 30)
    ridges = [(rnd.uniform(0.01, 0.03), rnd.uniform(0, 6.28), rnd.randrange(90, 130), rnd.randrange(10, 30), 2),
              (rnd.uniform(0.02, 0.05), rnd.uniform(0, 6.28), rnd.randrange(140, 170), rnd.randrange(8, 20), 10)]
    houses = [(rnd.randrange(0, width - 30), rnd.randrange(20, 30), rnd.choice([4, 6, 12])) for _ in range(6)]
    import math
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            colour = 1 if y < 40 else 9 if y < 80 else 11
            if (x - sun_x) ** 2 + (y - sun_y) ** 2 <= sun_r * sun_r:
                colour = 14
            for freq, phase, base, amp, c in ridges:
                if y >= base + amp * math.sin(freq * x + phase):
                    colour = c
            for hx, hw, c in houses:
                if hx <= x < hx + hw and 170 <= y < 190:
                    colour = c
            if y >= 190:
                colour = 6 if (x // 16 + y // 4) % 2 else 8
            row.append(colour)
        rows.append(row)
    return png(width, height, rows, [v for rgb in EGA for v in rgb])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    manifest = (source / "manifest.txt").read_text(encoding="utf-8")
    files = re.findall(r"^section \d+ start \S+ file (\S+)", manifest, re.M)
    titles = [int(m) for m in re.findall(r"^layout (?:[1-9]\d*) \d+ (\d+)", manifest, re.M)]
    (out / "mensajes.txt").write_text((source / "mensajes.txt").read_text(encoding="utf-8"), encoding="utf-8")

    sections = []   # (text, pages)
    first_pages, first_tail = split_section((source / files[0]).read_text(encoding="utf-8"))
    sections.append(fill_section(first_pages, first_tail, len(first_pages)))
    ordinary = [split_section((source / f).read_text(encoding="utf-8")) for f in files[1:]]
    for k in range(1, MAX_SECTIONS):
        pages, tail = ordinary[(k - 1) % len(ordinary)]
        sections.append(fill_section(pages, tail, MAX_PAGES))
    # The reader reads sections 11, 12 and 13 all from chunk 11, decoded with the key of the
    # section that holds page 280: the three get chunk 11's text, and that key.
    sections[11] = sections[12] = sections[10]

    lines = ["# The largest issue the format takes (bench/large_issue.py).", "code 20", "mode 1",
             "messages file mensajes.txt key 0"]
    starts = [-2]
    for _, pages in sections:
        starts.append(starts[-1] + pages)
    last_page = starts.pop() - 1
    keys = [(k * 37) % 256 for k in range(1, len(sections) + 1)]
    holder = max(k for k, first in enumerate(starts) if first <= 280)
    keys[10] = keys[11] = keys[12] = keys[holder]
    for k, (text, pages) in enumerate(sections, 1):
        name = f"seccion{k:02d}.txt"
        (out / name).write_text(text, encoding="utf-8")
        lines.append(f"section {k} start {starts[k - 1]} file {name} key {keys[k - 1]} packed 1")
    ordinary_starts = starts[1:]
    jumps = ordinary_starts[:: max(1, len(ordinary_starts) // MAX_JUMPS)][:MAX_JUMPS]
    lines.append("jump " + " ".join(str(p) for p in jumps))
    lines += ["layout -2 0 26 0 100 100 70", "layout -1 0 27 0 100 100 70", "layout 0 0 31 0 100 100 70"]
    # The last record's first page is the last page.
    firsts = ordinary_starts[: MAX_RECORDS - 4] + [last_page]
    for r, first in enumerate(firsts):
        lines.append(f"layout {first} 2 {titles[r % len(titles)]} {r % 4} 100 100 32")
    for n in range(1, MAX_PICTURES + 1):
        name = f"picture{n:02d}.png"
        (out / name).write_bytes(landscape(n))
        lines.append(f"picture {name}")
    (out / "manifest.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{out}: {len(sections)} sections of {SECTION_LIMIT} bytes, pages -2 .. {last_page}, "
          f"{MAX_PICTURES} pictures")


if __name__ == "__main__":
    main()
