#!/usr/bin/env python3
"""Compares modrender with an independent module player (Debian's openmpt123), by hand.

    tools/modrender/compare.py BUILD_DIR MODULE... [--rate=R] [--pitch=START,SECONDS] [--solo]
    tools/modrender/compare.py BUILD_DIR --flow

For each module: the song length each player gives, the length the player's timing rules
predict, and a rough comparison of the two renderings: the correlation of their loudness
envelopes (ours stretched to the other's length, at the best lag), the ratio of their
loudness (each against its full scale), and with --pitch the frequency of a steady tone
between START and START + SECONDS. --solo also compares each channel played alone.
--flow makes small modules whose order is changed by loops, delays, breaks, jumps and speed
commands, and compares the number of ticks each player plays. openmpt123 is needed only to run this script; the
build and the tests never use it. Uses the standard library alone.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def Samples(path):
    with wave.open(path) as w:
        n, width, channels = w.getnframes(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(n)
        rate = w.getframerate()
    if width == 1:
        values = [b - 128 for b in raw]
    else:
        values = list(struct.unpack("<%dh" % (len(raw) // 2), raw))
    if channels == 2:
        values = [(values[i] + values[i + 1]) / 2 for i in range(0, len(values), 2)]
    return values, rate


def Envelope(values, rate, window):
    size = max(1, int(rate * window))
    out = []
    for start in range(0, len(values) - size + 1, size):
        chunk = values[start:start + size]
        mean = sum(chunk) / size
        out.append(math.sqrt(sum((v - mean) ** 2 for v in chunk) / size))
    return out


def Correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = math.sqrt(sum((x - ma) ** 2 for x in a))
    vb = math.sqrt(sum((y - mb) ** 2 for y in b))
    return cov / (va * vb) if va and vb else 0.0


def BestLag(a, b, most):
    """The shift of a against b (in windows) that correlates best, and that correlation."""
    best = (0, -2.0)
    for lag in range(-most, most + 1):
        c = Correlation(a[lag:], b) if lag >= 0 else Correlation(a, b[-lag:])
        if c > best[1]:
            best = (lag, c)
    return best


def CrossingRate(values, rate, start, seconds):
    """Frequency of a steady tone from its rising zero crossings (after removing the mean)."""
    chunk = values[int(start * rate):int((start + seconds) * rate)]
    mean = sum(chunk) / len(chunk)
    chunk = [v - mean for v in chunk]
    rising = [i for i in range(1, len(chunk)) if chunk[i - 1] < 0 <= chunk[i]]
    if len(rising) < 2:
        return 0.0
    return (len(rising) - 1) * rate / (rising[-1] - rising[0])


def OpenmptDuration(module):
    info = subprocess.run(["openmpt123", "--info", module], capture_output=True, text=True).stdout
    for line in info.splitlines():
        if line.startswith("Duration"):
            minutes, seconds = line.split(":", 1)[1].strip().split(":")
            return int(minutes) * 60 + float(seconds)
    return float("nan")


def Ticks(module):
    """Ticks of the song as the sequencer runs it: no jumps or speed changes after row 0 are
    expected in the modules this is meant for, so rows x speed (from the first row's Fxx)."""
    data = open(module, "rb").read()
    length, order = data[950], data[952:952 + 128]
    speed = 6
    first = data[1084 + 1024 * order[0]:1084 + 1024 * order[0] + 16]
    for c in range(4):
        effect, param = first[4 * c + 2] & 15, first[4 * c + 3]
        if effect == 15 and 0 < param < 32:
            speed = param
    return length * 64 * speed, data


def PredictedSeconds(module, rate):
    """The player's own timing: ticks every T counted samples, one sample in C not counted,
    at the timer's actual rate 1193182 / floor(1193182 / R)."""
    ticks, data = Ticks(module)
    tempo = 0
    first = data[1084 + 1024 * data[952]:1084 + 1024 * data[952] + 16]
    for c in range(4):
        if first[4 * c + 2] & 15 == 15 and first[4 * c + 3] >= 32:
            tempo = first[4 * c + 3]
    per_tick = rate // (tempo * 6 // 15) if tempo else rate // 51
    clock = rate * 10 // 182
    actual = 1193182 / (1193182 // rate)
    return ticks * per_tick * clock / (clock - 1) / actual


def Solos(module, directory):
    """Copies of a module with one channel's notes kept (and every speed or tempo command)."""
    data = open(module, "rb").read()
    patterns = 1 + max(data[952:952 + 128])
    out = []
    for keep in range(4):
        solo = bytearray(data)
        for at in range(1084, 1084 + 1024 * patterns, 4):
            if (at - 1084) // 4 % 4 == keep:
                continue
            if solo[at + 2] & 15 == 15:
                solo[at:at + 3] = bytes([0, 0, 15])
            else:
                solo[at:at + 4] = bytes(4)
        name = os.path.join(directory, "%s.channel%d.mod" % (os.path.basename(module)[:-4], keep + 1))
        open(name, "wb").write(solo)
        out.append(name)
    return out


def FlowModule(path, effects, order):
    """One looping sine on channel 1 on every row, tempo 125 on row 0, and the effects given
    as (pattern, row, channel, effect, parameter)."""
    out = bytearray(b"flow".ljust(20, b"\0"))
    for i in range(31):
        header = bytearray(30)
        if i == 0:
            header[22:30] = struct.pack(">HBBHH", 200, 0, 48, 0, 200)
        else:
            header[28:30] = struct.pack(">H", 1)
        out += header
    out += bytes([len(order), 127]) + bytes(order + [0] * (128 - len(order))) + b"M.K."
    for p in range(max(order) + 1):
        pattern = bytearray(1024)
        for row in range(64):
            pattern[16 * row:16 * row + 3] = bytes([0x01, 0xAC, 0x10])   # period 428, instrument 1
        if p == 0:
            pattern[8 + 2:8 + 4] = bytes([0x0F, 0x7D])
        for (q, row, channel, effect, parameter) in effects:
            if q == p:
                at = 16 * row + 4 * channel
                pattern[at + 2] = (pattern[at + 2] & 0xF0) | effect
                pattern[at + 3] = parameter
        out += pattern
    out += bytes(int(100 * math.sin(i / 5)) & 255 for i in range(400))
    open(path, "wb").write(out)


FLOW = [
    ("pattern loop E60 .. E63", [(0, 0, 1, 0xE, 0x60), (0, 3, 1, 0xE, 0x63)], [0]),
    ("pattern delay EE3", [(0, 5, 1, 0xE, 0xE3)], [0]),
    ("break D40", [(0, 10, 1, 0xD, 0x40)], [0, 0]),
    ("speed F03 on row 32", [(0, 32, 1, 0xF, 0x03)], [0]),
    ("jump B02 past a position", [(0, 63, 1, 0xB, 0x02)], [0, 1, 2, 1]),
    ("loop E62 and delay EE1 on one row", [(0, 0, 1, 0xE, 0x60), (0, 2, 1, 0xE, 0x62), (0, 2, 3, 0xE, 0xE1)], [0]),
]


def CompareFlow(build, rate, directory):
    clock = rate * 10 // 182
    first = (rate // 51) * clock / (clock - 1)      # samples of a tick before the tempo command
    later = (rate // 50) * clock / (clock - 1)      # at tempo 125
    for (name, effects, order) in FLOW:
        module = os.path.join(directory, "flow.mod")
        FlowModule(module, effects, order)
        ours = os.path.join(directory, "flow.wav")
        subprocess.run([os.path.join(build, "modrender"), module, ours, "--rate=%d" % rate],
                       check=True, capture_output=True)
        with wave.open(ours) as w:
            samples = w.getnframes()
        # Six ticks before the first row; the WAV holds the last row to its end.
        ticks = (samples - 6 * first) / later
        print("%s: modrender %.1f ticks, openmpt123 %.1f ticks" % (name, ticks, OpenmptDuration(module) / 0.02))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    rate, pitch = 13000, None
    for a in sys.argv[1:]:
        if a.startswith("--rate="):
            rate = int(a[7:])
        elif a.startswith("--pitch="):
            pitch = [float(x) for x in a[8:].split(",")]
    build, modules = args[0], args[1:]
    # openmpt123 renders whole samples per tick: at a multiple of 50 Hz its 125-tempo ticks
    # last exactly 20 ms, so its rendering keeps to the song's nominal time.
    theirs_rate = 50 * round(1193182 / (1193182 // rate) / 50)
    with tempfile.TemporaryDirectory() as tmp:
        if "--flow" in sys.argv:
            CompareFlow(build, rate, tmp)
        if "--solo" in sys.argv:
            modules = [m for module in modules for m in [module] + Solos(module, tmp)]
        for module in modules:
            name = os.path.basename(module)
            ours = os.path.join(tmp, name + ".ours.wav")
            theirs = os.path.join(tmp, name + ".wav")
            subprocess.run([os.path.join(build, "modrender"), module, ours, "--rate=%d" % rate],
                           check=True, capture_output=True)
            subprocess.run(["openmpt123", "--batch", "--samplerate", str(theirs_rate), "--channels", "1",
                            "--no-float", "--filter", "1", "--ramping", "0", "--ctl", "render.resampler.emulate_amiga=0",
                            "--force", "--quiet",
                            "-o", theirs, module],
                           check=True, capture_output=True)
            a, ra = Samples(ours)
            b, rb = Samples(theirs)
            ours_seconds, theirs_seconds = len(a) / ra, OpenmptDuration(module)
            predicted = PredictedSeconds(module, rate)
            # Both songs last as many ticks, so the ratio of their lengths is the ratio of
            # their tick rates. Ours reads its first row at the sixth tick (before any tempo
            # command) and stops as its last row is read: cut those ticks at the start.
            stretch = ours_seconds / theirs_seconds
            clock = rate * 10 // 182
            lead_in = round(6 * (rate // 51) * clock / (clock - 1))
            a = a[lead_in:]
            window = 0.02
            env_a = Envelope(a, ra, window * stretch)
            env_b = Envelope(b, rb, window)
            lag, correlation = BestLag(env_a, env_b, 3)
            shifted = env_a[lag:] if lag >= 0 else env_a
            level = sum(shifted) / 128 / max(1e-9, sum(env_b[:len(shifted)]) / 32768)
            line = ("%s at %d Hz: modrender %.3f s (predicted %.3f s), openmpt123 %.3f s, ratio %.5f; "
                    "after the lead-in of six ticks, loudness envelope correlation %.3f (lag %d ms), level ratio %.3f" %
                    (name, rate, ours_seconds, predicted, theirs_seconds, stretch, correlation,
                     round(lag * window * 1000), level))
            if pitch:
                # A steady tone's frequency from its zero crossings in both renderings.
                fa = CrossingRate(a, ra, pitch[0] * stretch, pitch[1] * stretch)
                fb = CrossingRate(b, rb, pitch[0], pitch[1])
                line += "; tone %.2f / %.2f Hz = %.4f" % (fa, fb, fa / fb)
            print(line)


if __name__ == "__main__":
    main()
