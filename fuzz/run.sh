#!/usr/bin/env bash
# run.sh HARNESS NAME SECONDS [libFuzzer options...]: runs one harness over its seeds and
# kept faults (fuzz/corpus/NAME, fuzz/regressions/NAME), then fuzzes for SECONDS. New
# inputs go to a scratch directory; a fault's input is kept in fuzz/found/ to be looked at
# and moved to fuzz/regressions/NAME.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
harness=$1 name=$2 seconds=$3
shift 3
work=$(mktemp -d /tmp/fuzz-run-$name-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/found"
dirs=("$here/corpus/$name")
[ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
# Faults: a crash or sanitizer report, over 10 s for one input, over 512 MB.
exec "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -print_final_stats=1 \
  -artifact_prefix="$here/found/$name-" "$@" "$work" "${dirs[@]}"
