#!/usr/bin/env bash
# Configures and builds build/ (called by ./run and ./test after scripts/setup.sh):
#   scripts/build.sh reader   the reader and the sample issue only, quietly: the output is
#                             kept in build/build.log and only the first error is shown
#   scripts/build.sh all      everything, the tests and benchmarks included
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
what="${1:-}"
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
case "$what" in
  reader)
    mkdir -p "$top/build"
    log="$top/build/build.log"
    echo "Building the reader and its sample issue in build/..."
    if ! { cmake -S "$top" -B "$top/build" -DWARNINGS_AS_ERRORS=$werror &&
           cmake --build "$top/build" -j "$jobs" --target reader sample_issue sample_music sample_issue21; } >"$log" 2>&1; then
      first="$(grep -m 1 -E 'error:|Error( |:)' "$log" || tail -n 1 "$log")"
      echo "The build failed: $first" >&2
      echo "(the whole output is in $log)" >&2
      exit 1
    fi
    ;;
  all)
    cmake -S "$top" -B "$top/build" -DWARNINGS_AS_ERRORS=$werror -DREADER_TESTS=ON >/dev/null
    cmake --build "$top/build" -j "$jobs"
    ;;
  *) echo "usage: scripts/build.sh reader|all" >&2; exit 2 ;;
esac
