#!/usr/bin/env bash
# run-long.sh [SECONDS] [HARNESS...]: runs the harnesses (all by default) in parallel for
# SECONDS each (default 600), keeping going after a fault; the inputs they add stay in
# /tmp/fuzz-long/NAME, faults go to fuzz/found/. Build first with fuzz/check.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds=${1:-600}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(archive lzss page pictures module settings notes sources png extract script)
mkdir -p /tmp/fuzz-long "$here/found"
for h in "${names[@]}"; do
  mkdir -p "/tmp/fuzz-long/$h"
  dirs=("$here/corpus/$h")
  [ -d "$here/regressions/$h" ] && dirs+=("$here/regressions/$h")
  "$here/../build-fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -print_final_stats=1 \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$here/found/$h-" \
    "/tmp/fuzz-long/$h" "${dirs[@]}" > "/tmp/fuzz-long/$h.log" 2>&1 &
done
wait
for h in "${names[@]}"; do
  echo "$h: $(grep -E '^#[0-9]+' "/tmp/fuzz-long/$h.log" | tail -1)"
done
ls "$here/found"
