#!/usr/bin/env bash
# Installs the Debian packages that one entry point needs, when they are missing:
#   scripts/setup.sh run     building and running the reader (./run)
#   scripts/setup.sh web     that and the web build (./run --web)
#   scripts/setup.sh test    that and everything the tests use (./test), with the browser
#                            test's npm packages
# It says what it is about to install, prints progress, and on a failure the line that
# tells why (the whole output is kept in a log file).
set -euo pipefail

# The packages, one a line: the tier that needs it, the package, a command whose presence
# makes the package unnecessary (or -), and what it is for. ./run installs the "run" tier,
# ./run --web adds "web", ./test adds "web" and "test".
PACKAGE_TABLE=$(cat <<'TABLE'
run   build-essential      -     the C++ compiler
run   cmake                -     the build
run   pkg-config           -     finding SDL2
run   libsdl2-dev          -     the window, keyboard, mouse and sound
run   libpng-dev           -     cpz, which builds the sample issue, reads and writes PNG
run   zlib1g-dev           -     cpz, which packs its EPUB files with deflate
web   emscripten           -     the reader compiled for a web page
web   nodejs               node  running emscripten, serving the page (web/serve.js); a node installed another way is used
test  npm                  npm   installing the browser test driver, axe-core and the Nu HTML checker
test  libgtest-dev         -     the unit and end-to-end tests
test  libgmock-dev         -     the unit and end-to-end tests
test  libbenchmark-dev     -     the benchmarks
test  clang                -     the fuzzing harnesses
test  libclang-rt-14-dev   -     the fuzzers and sanitizers of the fuzzing build
test  tidy                 -     checking the pages of cpz html
test  python3              -     checking the pages of cpz html (html.parser)
test  default-jre-headless java  running the Nu HTML checker (vnu-jar) and epubcheck
test  epubcheck            -     checking the EPUB of cpz epub
test  chromium             -     the browser test of the web page
test  tecnoballz-data      -     modules that the music tests render both ways
test  lintian              -     checking the Debian package
test  desktop-file-utils   -     checking the package's desktop entry
test  shared-mime-info     -     checking the package's MIME type
test  groff-base           -     checking the manual pages
test  xvfb                 -     the window test, on a display of its own
test  xdotool              -     the window test's keys
TABLE
)

tier="${1:-}"
case "$tier" in
  run) tiers="run" ;;
  web) tiers="run web" ;;
  test) tiers="run web test" ;;
  *) echo "usage: scripts/setup.sh run|web|test" >&2; exit 2 ;;
esac
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
entry="./run"
[ "$tier" = web ] && entry="./run --web"
[ "$tier" = test ] && entry="./test"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
reasons=()
while read -r row_tier package unless why; do
  [ -n "$row_tier" ] || continue
  [[ " $tiers " == *" $row_tier "* ]] || continue
  [ "$unless" != "-" ] && command -v "$unless" >/dev/null 2>&1 && continue
  installed "$package" && continue
  missing+=("$package")
  reasons+=("  $package: $why")
done <<<"$PACKAGE_TABLE"

log="${TMPDIR:-/tmp}/reader-setup.$$.log"
exec 3>&1

# Runs a step with its output in the log; on failure shows the line that says why.
run_step() {
  local what="$1"
  shift
  if ! "$@" >>"$log" 2>&1; then
    local why
    why="$(grep -E '^(E|Err|dpkg): ' "$log" | tail -n 1 || true)"
    [ -n "$why" ] || why="$(grep -v '^[[:space:]]*$' "$log" | tail -n 1 || true)"
    echo "Set-up failed while $what: ${why:-no message}" >&2
    echo "(the whole output is in $log)" >&2
    exit 1
  fi
}

# apt-get install, with a line for each package as it is set up (on the terminal, fd 3).
install_packages() {
  local count=0
  "$@" 2>&1 | while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ "$line" == "Setting up "* ]]; then
      count=$((count + 1))
      read -r _ _ name _ <<<"$line"
      echo "  set up $name ($count)" >&3
    fi
  done
  return "${PIPESTATUS[0]}"
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "$entry needs ${#missing[@]} Debian package(s) that are not installed:"
  printf '%s\n' "${reasons[@]}"
  as=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Install them as root with:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
    as=(sudo)
    echo "Installing them with sudo apt-get (sudo may ask for your password)."
  fi
  : >"$log"
  echo "Updating the package lists..."
  run_step "updating the package lists" "${as[@]}" apt-get update -q
  # The reader's own tier takes only what the packages depend on, to stay small.
  lean=()
  [ "$tier" = run ] && lean=(--no-install-recommends)
  echo "Installing ${missing[*]} (with what they need)..."
  run_step "installing the packages" install_packages "${as[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "${lean[@]}" "${missing[@]}"
  echo "The packages are installed."
  rm -f "$log"
fi

# The npm packages of tests/web/package.json, into tests/web/node_modules: the browser
# tests' driver (it drives Debian's chromium and downloads no browser), axe-core for it and
# the Nu HTML checker. Without them those tests are skipped with a message (under CI=true
# the checks of the exported pages fail instead).
npm_packages="playwright-core @axe-core/playwright vnu-jar"
if [ "$tier" = test ]; then
  absent=()
  for package in $npm_packages; do
    [ -d "$top/tests/web/node_modules/$package" ] || absent+=("$package")
  done
  if [ ${#absent[@]} -gt 0 ]; then
    echo "Installing ${absent[*]} with npm..."
    # No install scripts: vnu-jar's would fetch a Java runtime of its own where none is found,
    # and the test tier's Java is Debian's (default-jre-headless above).
    (cd "$top/tests/web" && npm install --ignore-scripts --no-audit --no-fund --no-package-lock --loglevel=error) ||
      echo "npm could not install ${absent[*]}: the tests that need them will be skipped" >&2
  fi
fi
exit 0
