#!/usr/bin/env bash
# seeds.sh BUILD: writes the seed corpora of fuzz/corpus/ from the sample issue and two
# small issues built with cpz. Run by hand; the seeds are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$(cd "$1" && pwd)
c="$here/corpus"
rm -rf "$c"
mkdir -p "$c"/{archive,module,settings,sources,png,extract,script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two small issues of one section and one picture: a packed archive and one in loose-file mode.
for mode in 1 0; do
  src="$work/src$mode"
  mkdir -p "$src"
  printf 'Revista\nfin\n\\<MSG>1.\n' > "$src/mensajes.txt"
  head -c 1500 "$here/../issue/seccion02.txt" > "$src/seccion01.txt"
  cat > "$src/manifest.txt" <<MANIFEST
code 20
mode $mode
messages file mensajes.txt key 0
section 1 start -2 file seccion01.txt key 7 packed 1
layout -2 0 1 0 100 100 70
layout -1 0 1 0 100 100 70
layout 0 0 1 0 100 100 70
layout 1 1 2 0 100 100 64
picture picture.png
MANIFEST
  cp "$here/../issue/picture03.png" "$src/picture.png"
  "$build/cpz" build "$src" "$work/out$mode" >/dev/null
  cp "$work/out$mode/20.cpz" "$c/archive/issue-mode$mode.cpz"
  cp "$work/out$mode/20.cpz" "$c/extract/issue-mode$mode.cpz"
  { cat "$src/manifest.txt"; printf '\n==\n'; cat "$src/mensajes.txt"; printf '\n==\n'; cat "$src/seccion01.txt"; } \
    > "$c/sources/tree-mode$mode.txt"
done

python3 "$here/seeds.py" "$c" "$build/issue" "$build/cpz"
# Every picture of the sample and the test issue, each distinct one once.
for png in "$here"/../issue/*.png "$here"/../tests/issue/*.png; do
  case "$png" in */tests/issue/*) name="test-$(basename "$png")" ;; *) name="sample-$(basename "$png")" ;; esac
  sum=$(md5sum <"$png" | cut -c1-32)
  grep -qx "$sum" "$work/png-sums" 2>/dev/null && continue
  echo "$sum" >>"$work/png-sums"
  cp "$png" "$c/png/$name"
done
for m in musica3 musica2; do { printf '\001'; cat "$build/issue/$m.mod"; } > "$c/module/$m"; done

# Settings: the file the reader saves when a session ends (a soak session of 100 events),
# and two records of every word 0 and of a ramp.
SOAK_KEEP=1 "$here/soak.sh" 100 7 >/dev/null || true
cp "$(ls -td /tmp/soak-* | head -1)/issue/20.cfg" "$c/settings/saved-by-the-reader.cfg" || true
head -c 294 /dev/zero > "$c/settings/zeros"
python3 -c "import sys; sys.stdout.buffer.write(bytes(i % 64 for i in range(294)))" > "$c/settings/ramp"

cp "$here/../tests/e2e/scripts/"*.txt "$c/script/"
du -sh "$c"
