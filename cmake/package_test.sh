#!/usr/bin/env bash
# Builds the Debian package twice (the second time after every installed file's time has
# changed) and expects the same bytes; lintian must report no error and no warning. Then
# it unpacks the package into a scratch root (dpkg -x, no installation), validates its
# desktop entry and builds a MIME database from its shared-mime-info file, and runs the
# unpacked reader headless, without --issue, from a directory without an issue: it must
# find the issue installed beside it and open it, and keep its settings in the user's
# data directory.
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack="$1"
build="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reader_package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cd "$build"
make_package() {
  if ! "$cpack" -G DEB -B "$scratch/$1" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
  fi
}
make_package out
debs=("$scratch"/out/*.deb)
deb="${debs[0]}"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
[ "$(dpkg-deb -f "$deb" Package)" = hojeador-revista ] || { echo "the package is not named hojeador-revista"; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for dep in libsdl2-2.0-0 libpng16-16 zlib1g; do
  grep -q "$dep" <<<"$depends" || { echo "the package does not depend on $dep"; exit 1; }
done

# Reproducible: the same bytes again, though the files to pack are newer now.
find "$build/issue" "$build/issue21" "$build/man" "$build/packaging" -type f -exec touch {} +
touch "$build/reader" "$build/cpz" "$build/modrender"
make_package again
if ! cmp "$deb" "$scratch/again/$(basename "$deb")"; then
  echo "two builds of the package differ:"
  diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$scratch/again/$(basename "$deb")") | head -20
  exit 1
fi
echo "built twice: the same bytes"

if command -v lintian >/dev/null; then
  # Root may run lintian, but it warns about it; the package is the same either way.
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 ||
    { echo "lintian:"; cat "$scratch/lintian.txt"; exit 1; }
  grep -E "^[EW]: " "$scratch/lintian.txt" && { echo "lintian reports the above"; exit 1; }
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed (./test installs it): the package cannot be checked"
  exit 1
fi

root="$scratch/root"
dpkg -x "$deb" "$root"

# The desktop entry opens issue archives, of the MIME type the package installs.
desktop="$root/usr/share/applications/reader.desktop"
desktop-file-validate "$desktop" || { echo "desktop-file-validate: the above"; exit 1; }
grep -qx 'Exec=reader %F' "$desktop" || { echo "the desktop entry does not open files (%F)"; exit 1; }
mime_type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$desktop")
[ -n "$mime_type" ] || { echo "the desktop entry names no MIME type"; exit 1; }
mkdir -p "$scratch/mime/packages"
cp "$root"/usr/share/mime/packages/*.xml "$scratch/mime/packages/"
update-mime-database "$scratch/mime" >"$scratch/mime.txt" 2>&1 || { echo "update-mime-database:"; cat "$scratch/mime.txt"; exit 1; }
grep -qx "50:$mime_type:\*.cpz" "$scratch/mime/globs2" ||
  { echo "the package's MIME type is not $mime_type for *.cpz:"; cat "$scratch/mime/globs2"; exit 1; }
echo "the desktop entry opens $mime_type, which the package's shared-mime-info file gives *.cpz"
for f in usr/bin/reader usr/bin/cpz usr/bin/modrender usr/share/reader/issue/20.cpz \
         usr/share/reader/issue21/20.cpz usr/share/reader/issue21/21.cpz usr/share/reader/issue21/titulo.mod \
         usr/share/applications/reader.desktop usr/share/icons/hicolor/64x64/apps/reader.png \
         usr/share/man/man1/reader.1.gz usr/share/man/man1/cpz.1.gz usr/share/man/man1/modrender.1.gz \
         usr/share/doc/hojeador-revista/copyright usr/share/doc/hojeador-revista/changelog.gz; do
  [ -e "$root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
for program in reader cpz modrender; do
  file "$root/usr/bin/$program" | grep -q ", stripped" || { echo "$program is not stripped"; exit 1; }
done
echo "stripped reader: $(stat -c %s "$root/usr/bin/reader") bytes"
"$root/usr/bin/cpz" --version
if command -v groff >/dev/null; then
  for page in reader cpz modrender; do
    out="$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
    [ -z "$out" ] || { echo "$page.1: $out"; exit 1; }
  done
else
  echo "groff is not installed: the manual pages are not checked"
fi

# The shelf of the two sample issues; Enter opens the first: no sound, the title screen's
# key opens the issue, Home goes to its first page; Esc, Esc back to the shelf, Esc ends.
mkdir "$scratch/run" "$scratch/home"
cd "$scratch/run"
printf 'state shelf.json\nkey Enter\nkey Esc\nkey Enter\nkey Home\nstate open.json\nkey Esc\nkey Esc\nkey Esc\n' >script.txt
HOME="$scratch/home" XDG_DATA_HOME= "$root/usr/bin/reader" --headless --script=script.txt >out.txt 2>&1 || {
  echo "the unpacked reader failed ($?):"; cat out.txt; exit 1; }
cat open.json; echo
grep -q '"Shelf":\[{"Code":"20"[^]]*{"Code":"21"' shelf.json || { echo "the shelf does not hold both sample issues"; cat shelf.json; exit 1; }
grep -q '"CurrentPage":1[,}]' open.json || { echo "the reader did not open the installed issue"; exit 1; }
[ ! -e "$root/usr/share/reader/issue/20.cfg" ] || { echo "settings written beside the installed issue"; exit 1; }
[ -f "$(echo "$scratch"/home/.local/share/reader/20-????????/20.cfg)" ] || { echo "no settings in the user's data directory"; exit 1; }
echo "the unpacked reader opened its installed issue"

# The second sample issue beside it: its sound menu, its title screen, its own first page.
printf 'key Esc\nkey Enter\nkey Home\nstate open21.json\nkey Esc\nkey Esc\n' >script21.txt
HOME="$scratch/home" XDG_DATA_HOME= "$root/usr/bin/reader" --headless --issue="$root/usr/share/reader/issue21" \
  --script=script21.txt >out21.txt 2>&1 || { echo "the unpacked reader failed on issue 21 ($?):"; cat out21.txt; exit 1; }
grep -q '"CurrentPage":1[,}]' open21.json || { echo "the reader did not open the installed issue 21"; cat open21.json; exit 1; }
[ -z "$(find "$root/usr/share/reader/issue21" -newer script21.txt)" ] || { echo "files written beside the installed issue 21"; exit 1; }
echo "the unpacked reader opened the installed issue 21"
