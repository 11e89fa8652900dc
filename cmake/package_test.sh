#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (dpkg -x, no installation) and
# runs the unpacked reader headless, without --issue, from a directory without an issue: it
# must find the issue installed beside it and open it, and keep its settings in the user's
# data directory.
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack="$1"
build="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reader_package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cd "$build"
if ! "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
debs=("$scratch"/out/*.deb)
deb="${debs[0]}"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for dep in libsdl2-2.0-0 libpng16-16; do
  grep -q "$dep" <<<"$depends" || { echo "the package does not depend on $dep"; exit 1; }
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for f in usr/bin/reader usr/bin/cpz usr/bin/modrender usr/share/reader/issue/20.cpz \
         usr/share/applications/reader.desktop usr/share/icons/hicolor/64x64/apps/reader.png \
         usr/share/man/man1/reader.1 usr/share/man/man1/cpz.1 usr/share/man/man1/modrender.1; do
  [ -e "$root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
"$root/usr/bin/cpz" --version
if command -v groff >/dev/null; then
  for page in reader cpz modrender; do
    out="$(groff -man -Tutf8 -ww -z "$root/usr/share/man/man1/$page.1" 2>&1)"
    [ -z "$out" ] || { echo "$page.1: $out"; exit 1; }
  done
else
  echo "groff is not installed: the manual pages are not checked"
fi

# No sound, the title screen's key opens the issue, Home goes to its first page.
mkdir "$scratch/run" "$scratch/home"
cd "$scratch/run"
printf 'key Esc\nkey Enter\nkey Home\nstate open.json\nkey Esc\nkey Esc\n' >script.txt
HOME="$scratch/home" XDG_DATA_HOME= "$root/usr/bin/reader" --headless --script=script.txt >out.txt 2>&1 || {
  echo "the unpacked reader failed ($?):"; cat out.txt; exit 1; }
cat open.json; echo
grep -q '"CurrentPage":1[,}]' open.json || { echo "the reader did not open the installed issue"; exit 1; }
[ ! -e "$root/usr/share/reader/issue/20.cfg" ] || { echo "settings written beside the installed issue"; exit 1; }
[ -f "$scratch/home/.local/share/reader/20/20.cfg" ] || { echo "no settings in the user's data directory"; exit 1; }
echo "the unpacked reader opened its installed issue"
