#!/usr/bin/env bash
# soak.sh EVENTS [SEED]: random sessions (fuzz/soak.cpp) against a copy of the sample issue
# with the sanitizer build of the reader (build-fuzz/), 100 events a session on the five
# adapters in turn, until EVENTS events. Every session must end as the reader ends (exit 0,
# or 125 when its script is used up); afterwards the issue's files are byte-identical and
# the settings and notes are well-formed. The seed is printed; give it again to replay.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build-fuzz"
events=$1
seed=${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
work=$(mktemp -d /tmp/soak-XXXXXX)
trap '[ -n "${SOAK_KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir "$work/issue"
for f in "$build/issue"/*; do
  case "$(basename "$f")" in *.cfg|n20*|*.png) ;; *) cp "$f" "$work/issue/" ;; esac
done
cp -r "$work/issue" "$work/original"
echo "soak: seed $seed, $events events (replay: fuzz/soak.sh $events $seed)"
adapters=(vga ega cga hercules pc3270)
session=0
used=0
left=$events
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
while [ "$left" -gt 0 ]; do
  n=$((left < 100 ? left : 100))
  s=$((seed + session))
  "$build/soak" script "$s" "$n" > "$work/session.txt"
  adapter=${adapters[$((session % 5))]}
  rc=0
  (cd "$work" && "$build/reader" --headless --issue="$work/issue" --script="$work/session.txt" \
     --adapter="$adapter" --seed="$s" /DELAY=10 >"$work/out.txt" 2>&1) || rc=$?
  [ "$rc" -eq 125 ] && used=$((used + 1))
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 125 ]; then
    tail -40 "$work/out.txt"
    echo "soak: session seed $s (adapter $adapter) ended with exit code $rc; replay: build-fuzz/soak script $s $n"
    exit 1
  fi
  left=$((left - n))
  session=$((session + 1))
done
for f in "$work/original"/*; do
  cmp "$f" "$work/issue/$(basename "$f")" || { echo "soak: $(basename "$f") changed"; exit 1; }
done
"$build/soak" check "$work/issue"
echo "soak: $events events in $session sessions ($used used their whole script, the others ended in the reader), clean"
