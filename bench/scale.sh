#!/usr/bin/env bash
# The sample issue against the largest issue the format takes, as whole programs: cpz build
# of each source tree, and a headless reader session on each (start, the title, the first
# page, a search for a string found nowhere, which reads every section; headless time is
# virtual, so the session takes only the work it does); the medians of RUNS runs of the
# elapsed time and of the peak memory (GNU time), then bench_scale's figures.
#   bench/scale.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
runs="${2:-5}"
cmake --build "$build" --target large_issue bench_scale >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/session.txt" <<'SCRIPT'
key Space
wait 0.5
key F2
wait 0.1
text no aparece en ninguna parte
key Enter
wait 1
SCRIPT
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# Runs a command RUNS times; prints the median seconds and peak megabytes.
measure() {
    local name="$1"; shift
    : >"$scratch/times"
    for _ in $(seq "$runs"); do
        local start="$EPOCHREALTIME"
        /usr/bin/time -f "%M" -o "$scratch/memory" "$@" >/dev/null 2>"$scratch/errors" || true
        echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}') $(tail -n 1 "$scratch/memory")" >>"$scratch/times"
    done
    printf '%-28s %8.1f ms %8.1f MB\n' "$name" "$(cut -d' ' -f1 "$scratch/times" | median | awk '{print $1 * 1000}')" \
        "$(cut -d' ' -f2 "$scratch/times" | median | awk '{print $1 / 1024}')"
}
printf '%-28s %10s %11s   (medians of %d runs)\n' "" "elapsed" "peak memory" "$runs"
for issue in sample large; do
    source="$top/issue"; [ "$issue" = large ] && source="$build/large-source"
    measure "cpz build, $issue" "$build/cpz" build "$source" "$scratch/out-$issue"
    cp -r "$scratch/out-$issue" "$scratch/run-$issue"
    measure "reader session, $issue" "$build/reader" --headless --script="$scratch/session.txt" \
        --issue="$scratch/run-$issue" /NOSON
done
du -b "$scratch/out-sample/20.cpz" "$scratch/out-large/20.cpz" | awk '{printf "%-28s %10d bytes\n", "archive, " ($2 ~ /sample/ ? "sample" : "large"), $1}'
cd "$build" && ./bench_scale
