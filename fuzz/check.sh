#!/usr/bin/env bash
# Builds the harnesses with clang into build-fuzz/ and runs each one briefly over its seeds
# and kept faults (called by ./test; fuzz/run-long.sh runs them for longer).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DWARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build "$top/build-fuzz" -j "$jobs" --target fuzzers
ctest --test-dir "$top/build-fuzz" -L fuzz --output-on-failure -j "$jobs"
