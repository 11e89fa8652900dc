#!/bin/bash
# Screenshots of every page of an issue on each adapter, and one contact sheet per adapter.
#   scripts/contact-sheets.sh [ISSUEDIR] [OUTDIR] [ADAPTER...]
# ISSUEDIR defaults to build/issue, OUTDIR to build/sheets, the adapters to all five. Each run
# reads a private copy of the issue, so settings and notes left there are not used. The sheets
# need ImageMagick's montage (apt-get install imagemagick); the screenshots do not.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
issue=$(cd "${1:-$here/build/issue}" && pwd)
out=${2:-$here/build/sheets}
shift $(( $# > 2 ? 2 : $# )) || true
adapters=${*:-vga ega cga hercules pc3270}
mkdir -p "$out"
out=$(cd "$out" && pwd)
last=$("$here/build/cpz" info "$issue" | sed -n 's/.*last page \([0-9]*\).*/\1/p')

for a in $adapters; do
    script="$out/$a.txt"
    {
        echo "key b"; echo "wait 0.3"; echo "shot $out/$a-title.png"
        echo "key Enter"; echo "wait 0.1"; echo "shot $out/$a-p-1.png"
        echo "key U"; echo "wait 0.1"; echo "shot $out/$a-p00.png"
        for p in $(seq 1 "$last"); do
            echo "key P"
            for d in $(echo "$p" | grep -o .); do echo "key $d"; done
            echo "key Enter"; echo "wait 0.1"
            # A page that waits for a key (the index panel) is shown before and after it.
            echo "shot $out/$(printf '%s-p%02d' "$a" "$p").png"
            echo "key F12"; echo "wait 0.1"
            echo "shot $out/$(printf '%s-p%02d' "$a" "$p")b.png"
        done
    } > "$script"
    copy=$(mktemp -d)
    cp -r "$issue"/. "$copy"
    rm -f "$copy"/*.cfg "$copy"/n20*
    (cd "$copy" && "$here/build/reader" --headless --adapter="$a" --issue="$copy" --script="$script" \
        > "$out/$a.log" 2>&1) || true
    rm -rf "$copy"
    # F12 does nothing on a page; keep the second shot only where the page was waiting for it.
    for f in "$out/$a"-p[0-9][0-9].png; do
        cmp -s "$f" "${f%.png}b.png" && rm -f "${f%.png}b.png"
    done
    if command -v montage > /dev/null; then
        montage "$out/$a-title.png" "$out/$a-p-1.png" "$out/$a"-p[0-9][0-9]*.png \
            -tile 4x -geometry 480x+4+4 "$out/sheet-$a.png"
        echo "$out/sheet-$a.png"
    fi
done
