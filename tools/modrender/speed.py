#!/usr/bin/env python3
"""Times modrender against xmp, whole process against whole process, by hand.

    tools/modrender/speed.py BUILD_DIR [MODULE...] [--runs=N] [--rate=R]

Renders each module (by default those of Debian's tecnoballz-data) to a WAV file at R Hz
(13000) in mono, with `modrender --mode=0` and with `xmp -m`, N times each (5), in turn,
and prints each program's median CPU time (user + system of the finished child), the
median of the ratios taken run by run, and the median of those ratios over the modules.
With --per-sample modrender runs its timer routine once per sample instead. xmp is needed
only to run this script; the build and the tests never use it. Uses the standard library
alone.
"""
import glob
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile


def CpuSeconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main(argv):
    options = [a for a in argv if a.startswith("--")]
    paths = [a for a in argv if not a.startswith("--")]
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runs, rate, extra = 5, 13000, []
    for o in options:
        if o.startswith("--runs="):
            runs = int(o[7:])
        elif o.startswith("--rate="):
            rate = int(o[7:])
        elif o == "--per-sample":
            extra = ["--per-sample"]
        else:
            print("unknown option " + o, file=sys.stderr)
            return 2
    if not shutil.which("xmp"):
        print("xmp is not installed (apt-get install xmp)", file=sys.stderr)
        return 1
    modrender = os.path.join(paths[0], "modrender")
    modules = paths[1:] or sorted(glob.glob("/usr/share/games/tecnoballz/musics/*.mod"))
    out = tempfile.mkdtemp()
    ratios = []
    print("%-34s %10s %10s %8s" % ("module", "modrender", "xmp", "ratio"))
    for module in modules:
        ours = [modrender, module, os.path.join(out, "a.wav"), "--mode=0", "--rate=%d" % rate] + extra
        theirs = ["xmp", "-q", "--nocmd", "--norc", "-m", "-f", str(rate), "-o", os.path.join(out, "b.wav"), module]
        try:
            CpuSeconds(ours)
        except subprocess.CalledProcessError:
            print("%-34s refused by modrender" % os.path.basename(module))
            continue
        CpuSeconds(theirs)
        a, b = [], []
        for _ in range(runs):
            a.append(CpuSeconds(ours))
            b.append(CpuSeconds(theirs))
        ratio = statistics.median(x / y for x, y in zip(a, b) if y > 0)
        ratios.append(ratio)
        print("%-34s %9.3fs %9.3fs %8.3f" % (os.path.basename(module), statistics.median(a), statistics.median(b), ratio))
    if ratios:
        print("median ratio over %d modules: %.3f" % (len(ratios), statistics.median(ratios)))
    shutil.rmtree(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
