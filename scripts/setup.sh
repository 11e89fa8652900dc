#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and builds into build/.
# Sourced by ./run and ./test.
set -euo pipefail

# tecnoballz-data: 1.5 MB of modules that the music tests render both ways (they skip without it).
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
          emscripten chromium clang libclang-rt-14-dev tecnoballz-data)
# The check of cpz html's pages parses them with Python's html.parser and HTML Tidy.
PACKAGES+=(python3 tidy)
# The web build and its browser test need node and npm; a node installed another way
# (with its own npm) is used as it is.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "These packages are missing. Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Playwright for the browser test, into tests/web/node_modules (it drives Debian's chromium;
# it downloads no browser). Without it the test is skipped with a message.
if [ ! -d "$top/tests/web/node_modules/playwright-core" ]; then
  (cd "$top/tests/web" && npm install --no-audit --no-fund --no-package-lock --loglevel=error) ||
    echo "npm could not install playwright-core: the browser test will be skipped" >&2
fi
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$top/build" -DWARNINGS_AS_ERRORS=$werror >/dev/null
if [ "${QUIET_BUILD:-}" = "1" ]; then
  # ./run: the build's output is shown only when it fails.
  log="$top/build/build.log"
  if ! cmake --build "$top/build" -j "$jobs" >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed (its output is above and in $log)." >&2
    exit 1
  fi
else
  cmake --build "$top/build" -j "$jobs"
fi
