#!/usr/bin/env bash
# The window's first frame: the bare SDL2 window against the reader with and without /NOSON,
# each started RUNS times on an Xvfb display of its own, in turn; prints every run and the
# medians of the time to the first picture (the first pixel drawn), to a filled screen (a
# hundredth of 640 x 480 lit: the title picture after /NOSON, the sound menu without it)
# and of the peak memory.
#   bench/window/first_frame.sh [BUILD_DIR] [RUNS]
# READER=PATH measures another build's reader (the issue is still BUILD_DIR's).
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
runs="${2:-7}"
watch="$build/bench_first_picture"
reader="${READER:-$build/reader}"
[ -x "$watch" ] || { echo "build bench_first_picture first (it needs the X11 headers)" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A black root (-br), so that anything lit is the program's.
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$scratch/display")"
# The reader runs on a copy of the built issue, since it writes its settings there.
cp -r "$build/issue" "$scratch/issue"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
run() {
    "$watch" -- "${@:2}" >>"$scratch/$1" 2>/dev/null ||
        echo "window_ms=-1 picture_ms=-1 filled_ms=-1 peak_mb=-1" >>"$scratch/$1"
    sleep 0.2
}
report() {
    local picture filled peak
    picture=$(sed 's/.*picture_ms=\([^ ]*\).*/\1/' "$scratch/$1" | median)
    filled=$(sed 's/.*filled_ms=\([^ ]*\).*/\1/' "$scratch/$1" | median)
    peak=$(sed 's/.*peak_mb=\([^ ]*\).*/\1/' "$scratch/$1" | median)
    sed "s/^/  $1: /" "$scratch/$1"
    printf '%-14s first picture %7.1f ms   screen filled %7.1f ms   peak memory %6.1f MB   (medians of %d)\n' \
        "$1" "$picture" "$filled" "$peak" "$runs"
}
# The three in turn, run after run, so that a change in the machine's load touches all three.
for _ in $(seq "$runs"); do
    run bare "$build/bench_bare_window"
    run reader-nosound "$reader" "--issue=$scratch/issue" /NOSON
    run reader "$reader" "--issue=$scratch/issue"
done
report bare
report reader-nosound
report reader
