#!/usr/bin/env python3
"""seeds.py CORPUS ISSUEDIR CPZ: the seeds that need no archive of their own: pages (from
"cpz text" of the sample issue), packed pictures, LZSS streams, notes."""
import os, subprocess, sys

corpus, issue, cpz = sys.argv[1:4]

NAMES = {"MSG": 2, "IND": 4, "TAB": 9, "LF": 10, "END": 11, "COL": 12, "CR": 13, "EOF": 26, "IF": 29,
         "SHY": 31, "DEL": 127, "BOX": 141, "ELEM": 145, "PIC": 146, "PICAT": 147, "HEAD": 150,
         "LABEL": 151, "TITLE": 152, "VGA": 176, "EGA": 177, "LINES": 198, "GEOM": 200, "TABLE": 201,
         "LIST": 208, "ENDLIST": 209, "RECT": 211, "PAGE": 221, "Y1": 238, "YS": 239, "BOARD": 240,
         "HIDE": 201, "REM": 221, "VT": 11, "FF": 12, "STX": 2, "HT": 9, "SUB": 26, "GS": 29, "US": 31}
NAMES.update({n: i for i, n in enumerate(
    "NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US".split())
    if n not in NAMES})


def decode(text):
    """cpz's source text back to the issue's bytes."""
    out, i = bytearray(), 0
    while i < len(text):
        ch = text[i]
        if ch == "\n":
            out += b"\r\n"
        elif ch == "\\" and text[i + 1] == "\\":
            out.append(92); i += 1
        elif ch == "\\" and text[i + 1] == "<":
            j = text.index(">", i)
            out.append(NAMES[text[i + 2:j]]); i = j
        elif ch == "\\" and text[i + 1] == "x":
            out.append(int(text[i + 2:i + 4], 16)); i += 3
        else:
            out += ch.encode("cp437")
        i += 1
    return bytes(out)


def write(sub, name, data):
    os.makedirs(os.path.join(corpus, sub), exist_ok=True)
    with open(os.path.join(corpus, sub, name), "wb") as f:
        f.write(data)


def pack_literal(data):
    """An LZSS stream of literals only, with its undecoded last byte."""
    out = bytearray()
    for k in range(0, len(data), 8):
        out.append(0xFF)
        out += data[k:k + 8]
    return bytes(out) + b"\0"


def picture(w, h, planes, caption=b""):
    n = (w + 7) // 8
    out = bytearray([(w - 1) & 255, (w - 1) >> 8, (h - 1) & 255, (h - 1) >> 8])
    for y in range(h):
        for p in range(planes):
            for x in range(n):
                out.append(((x * 37 + y * 11 + p * 5) * 97) & 255)
    if caption:
        out += b"\0\0" + bytes(255 - c for c in caption) + b"\r"
    return bytes(out)


# Pages: choice byte (adapter, columns, enlarged view), then the page's bytes.
for page in (1, 2, 5, 8, 11, 14, 18, 20):
    text = subprocess.run([cpz, "text", issue, str(page)], capture_output=True, text=True).stdout
    body = decode(text.split("\n", 1)[1] if "\n" in text else "")[:3000]
    for choice in (0x00, 0x12, 0x0B, 0x14):
        write("page", f"page{page}-{choice:02x}", bytes([choice]) + body)
# The faults of links and page elements named in the notes.
write("page", "elements-links", b"\x10\x91i9.\x91i9.\x0e12\x11 text\r\n\xdd\r\n")

for name, data in (("colour", picture(40, 20, 4, b"Un pie")), ("onebit", picture(64, 32, 1)),
                   ("tiny", picture(1, 1, 4))):
    for k, choice in enumerate((b"\x00\x80\x00", b"\x06\x10\x81", b"\x03\x28\x45", b"\x1c\x01\x02")):
        write("pictures", f"{name}-{k}", choice + pack_literal(data))
    write("lzss", f"{name}", b"\xff\xff" + pack_literal(data))
write("lzss", "back-reference", b"\x00\x01" + bytes([0xFE, 0x41, 0xEE, 0xF5, 0x42]) + b"\0")

write("notes", "one-note", bytes([0x40]) + bytes(127) + b"\n==\nUna nota\r\nde dos l\xa1neas\r\n")
write("notes", "short-index", b"\xff\xff\n==\n" + b"x" * 70 + b"\r\n\xdb\xff\r\n")
