#!/usr/bin/env python3
"""Renders the sample issue's modules with modrender and reports what can be checked without
listening: length, level (RMS and peak per second), samples at the converter's limits, the
level at the start and the end (a loop that restarts from silence or cuts loud notes shows
here), and the notes each channel starts, from modrender's trace, with the bass note under
each melody note and the intervals that clash (a minor second or a tritone).

    tools/composer/check.py BUILD [MODULE.mod ...]    (default: the four of BUILD/issue)
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
# Amiga periods of octave 1 (C-1 .. B-1); the module's C-2 is period 428.
OCTAVE1 = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453]


def note_of(period):
    if period <= 0:
        return None
    best = min(range(36), key=lambda i: abs(OCTAVE1[i % 12] / (2 ** (i // 12)) - period))
    return best   # 0 = the module's C-1


def levels(path):
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    if width == 1:   # unsigned bytes, as the converter takes them
        data, scale = array.array("h", (b - 128 for b in raw)), 128.0
    else:
        data, scale = array.array("h", raw), 32768.0
    mono = data[::channels]
    per = []
    for start in range(0, len(mono), rate):
        part = mono[start:start + rate]
        rms = math.sqrt(sum(v * v for v in part) / max(1, len(part))) / scale
        peak = max((abs(v) for v in part), default=0) / scale
        per.append((rms, peak))
    top = max(abs(v) for v in mono)
    at_limit = sum(1 for v in mono if abs(v) >= top - 1)
    edge = rate // 2
    def rms(part):
        return math.sqrt(sum(v * v for v in part) / max(1, len(part))) / scale
    return len(mono) / rate, per, top / scale, at_limit, rms(mono[:edge]), rms(mono[-edge:])


def trace_notes(trace):
    """Each row's first tick: (position, row, the four voices' periods). A trace line is the
    sample count, position, row, tick, then period and volume of each voice."""
    rows = []
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 12 or not parts[0].isdigit() or parts[3] != "0":
                continue
            rows.append((int(parts[1]), int(parts[2]), [int(parts[4 + 2 * v]) for v in range(4)]))
    return rows


def main():
    build = sys.argv[1]
    modules = sys.argv[2:] or [os.path.join(build, "issue", m + ".mod") for m in ("titulo", "musica1", "musica2", "musica3")]
    for module in modules:
        with tempfile.TemporaryDirectory() as tmp:
            out, trace = os.path.join(tmp, "out.wav"), os.path.join(tmp, "trace.txt")
            r = subprocess.run([os.path.join(build, "modrender"), "--trace=" + trace, module, out],
                               capture_output=True, text=True)
            if r.returncode != 0:
                print(module, "failed:", r.stderr)
                continue
            seconds, per, peak, at_limit, first, last = levels(out)
            size = os.path.getsize(module)
            print("%s: %d bytes, %.1f s, peak %.3f (%d samples there), start %.3f RMS, end %.3f RMS" %
                  (os.path.basename(module), size, seconds, peak, at_limit, first, last))
            print("  RMS per second:", " ".join("%.2f" % a for a, _ in per))
            if os.path.exists(trace):
                clashes = 0
                melody = bass = None
                for pos, row, periods in trace_notes(trace):
                    m, b = note_of(periods[0]), note_of(periods[1])
                    melody = m if m is not None else melody
                    bass = b if b is not None else bass
                    if m is not None and bass is not None and (m - bass) % 12 in (1, 6, 11) and row % 4 == 0:
                        clashes += 1
                print("  melody on a beat a minor second, tritone or major seventh from the bass: %d" % clashes)


if __name__ == "__main__":
    main()
