#!/usr/bin/env bash
# Builds the reader for a web page into build-web/ with Debian's emscripten, from the native
# build in build/ (which made the sample issue). Used by ./run --web and by the browser test.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="${1:-$top/build}"
out="${2:-$top/build-web}"
if ! command -v emcmake >/dev/null 2>&1; then
  echo "emscripten is not installed (apt-get install emscripten)" >&2
  exit 1
fi
# Debian's emscripten finds acorn and the other node modules it needs only here.
export NODE_PATH=/usr/share/nodejs
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
emcmake cmake -S "$top/web" -B "$out" -DNATIVE_BUILD="$native" -DWARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)"
# The manifest, icons and service worker, the second sample issue (fetched only when it is
# opened), and the precompressed copies of the site's files.
node "$top/web/finish-site.js" "$out" "$native"
