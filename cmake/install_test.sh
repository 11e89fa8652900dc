#!/usr/bin/env bash
# Installs into a scratch prefix (cmake --install) and reads the installed issue with the
# installed reader, a bookmark and a note, started first inside the installed issue's own
# directory and then from elsewhere: nothing under the prefix may change, whoever runs it
# (root included, who could write there); the bookmark and the note go to the user's data
# directory and come back from there. The second sample issue, also installed, keeps its
# note in a folder of its own there.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reader_install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
issue="$prefix/share/reader/issue"
[ -f "$issue/20.cpz" ] || { echo "no issue installed in $issue"; exit 1; }
# Every file and directory with its type, mode, size and time.
list() { find "$prefix" -printf '%y %m %s %T@ %p\n' | sort; }
before="$(list)"

# The e2e scripts of a read-only issue, with their evidence kept outside the prefix.
for s in readonly_write readonly_read; do
  sed "s#^\(state\|shot\) #\1 $scratch/#" "$source/tests/e2e/scripts/$s.txt" >"$scratch/$s.txt"
done
home="$scratch/home"
mkdir -p "$home" "$scratch/elsewhere"
read_issue() {
  (cd "$1" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
     "$prefix/bin/reader" --headless --script="$scratch/$2.txt" >"$scratch/$2.out" 2>&1) ||
    { echo "the installed reader failed ($2):"; cat "$scratch/$2.out"; exit 1; }
}
field() { grep -o "\"$2\":[^,}]*" "$scratch/$1" | cut -d: -f2; }
expect() { [ "$2" = "$3" ] || { echo "$1: $2, not $3"; exit 1; }; }

echo "as user $(id -un): the installed reader started in $issue"
read_issue "$issue" readonly_write
expect "the note sign after F5" "$(field w01.json NoteSign)" true
expect "the bookmark set" "$(field w02.json Bookmark)" 3
# The installed issue's own folder: its code and a hash of its path, the same from anywhere.
data=$(echo "$home"/.local/share/reader/20-????????)
[ -d "$data" ] || { echo "no one folder of the installed issue in the data directory:"; ls -la "$home/.local/share/reader" || true; exit 1; }
for f in 20.cfg n20.idx n20-1.txt; do
  [ -f "$data/$f" ] || { echo "$f is not in the data directory $data"; ls -la "$data" || true; exit 1; }
done
grep -q "Nota en un CD" "$data/n20-1.txt" || { echo "the note is not in $data/n20-1.txt"; exit 1; }

echo "the installed reader started elsewhere, without --issue: the shelf of the sample issues first"
{ echo "state $scratch/shelf.json"; echo "key Enter"; cat "$scratch/readonly_read.txt"; echo "key Esc"; } >"$scratch/shelf_read.txt"
read_issue "$scratch/elsewhere" shelf_read
grep -q '"Shelf":\[{"Code":"20"[^]]*{"Code":"21"' "$scratch/shelf.json" ||
  { echo "the shelf does not hold both sample issues:"; cat "$scratch/shelf.json"; exit 1; }
expect "the page the resume question went to (the bookmark)" "$(field r01.json CurrentPage)" 3
expect "the note sign of page 1" "$(field r02.json NoteSign)" true

echo "the second installed issue, named with --issue: its data in a folder of its own"
(cd "$scratch/elsewhere" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/reader" --headless \
   --issue="$prefix/share/reader/issue21" --script="$scratch/readonly_write.txt" >"$scratch/issue21.out" 2>&1) ||
  { echo "the installed reader failed on issue21:"; cat "$scratch/issue21.out"; exit 1; }
expect "the note sign in issue 21" "$(field w01.json NoteSign)" true
data21=$(echo "$home"/.local/share/reader/21-????????)
for f in n21.idx n21-1.txt 21.pag; do
  [ -f "$data21/$f" ] || { echo "$f of issue 21 is not in a folder of its own:"; ls -laR "$home/.local/share/reader" || true; exit 1; }
done
[ ! -e "$data/n21-1.txt" ] || { echo "issue 21's note went to issue 20's folder"; exit 1; }

after="$(list)"
if [ "$before" != "$after" ]; then
  echo "the prefix changed:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "nothing changed under the prefix; the user's files: $(cd "$data" && echo *)"
