#!/usr/bin/env bash
# Golden screenshots, printed text and archive dumps of the issues in the repository.
#
#   tests/golden/golden.sh check  [--build DIR] [SET...]
#   tests/golden/golden.sh update [--build DIR] [SET...]
#
# A SET is ISSUE/PROFILE (the screens of one issue on one adapter: the sound menu, the title
# screen, every page, the dialogs), ISSUE/print (every page sent to the printer) or ISSUE/dump
# (`cpz dump --json`). ISSUE is issue, issue21 or testissue (the built issues in the build directory);
# PROFILE is vga, vgaV (/V), ega, cga, hercules or pc3270. Without a SET, every set.
#
# check compares byte for byte with tests/golden/ISSUE/...; each file that differs is written
# beside its golden with -ACTUAL before the extension, so the two can be looked at side by side.
# update rewrites the goldens of the sets named (every set without one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
mode=${1:-}
shift || true
build=$top/build
if [ "${1:-}" = "--build" ]; then
    build=$(cd "$2" && pwd)
    shift 2
fi
case "$mode" in check|update) ;; *) sed -n '2,14p' "$0" >&2; exit 2 ;; esac

issues=(issue issue21 testissue)
profiles=(vga vgaV ega cga hercules pc3270)
sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then
    for i in "${issues[@]}"; do
        for p in "${profiles[@]}" print dump; do sets+=("$i/$p"); done
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A private copy of a built issue, without settings or notes a person left in it.
CopyIssue() {
    local copy=$1/issue
    mkdir -p "$copy"
    cp -r "$build/$2"/. "$copy"
    rm -f "$copy"/*.cfg "$copy"/*.pag "$copy"/n20* "$copy"/n21* "$copy"/screenshot-*.png
    echo "$copy"
}

LastPage() {
    "$build/cpz" info "$build/$1" | sed -n 's/.*last page \([0-9]*\).*/\1/p'
}

# The keys that go to page N through the go-to-page box.
GoTo() {
    echo "key P"
    local d
    for d in $(echo "$1" | grep -o .); do echo "key $d"; done
    echo "key Enter"
    echo "wait 0.1"
}

ScreensScript() {
    local out=$1 last=$2 p name
    echo "shot $out/sound.png"
    echo "key Esc"; echo "wait 0.3"; echo "shot $out/title.png"
    echo "key Enter"; echo "wait 0.1"; echo "shot $out/p-1.png"
    echo "key U"; echo "wait 0.1"; echo "shot $out/p00.png"
    for p in $(seq 1 "$last"); do
        GoTo "$p"
        name=$(printf 'p%02d' "$p")
        echo "shot $out/$name.png"
        # A page that waits for a key (the index panel) is shown again after one; F12 does
        # nothing on a finished page, so the second shot is kept only where they differ.
        echo "key F12"; echo "wait 0.1"; echo "shot $out/${name}b.png"
    done
    GoTo 1
    # Each dialog over page 1, closed with Esc; then the enlarged view, left with Z.
    local dialog
    for dialog in "A help" "T fonts" "F1 print" "F5 note" "F2 search" "P goto" "I info" "M sound"; do
        echo "key ${dialog% *}"; echo "wait 0.2"; echo "shot $out/d-${dialog#* }.png"
        echo "key Esc"; echo "wait 0.3"
    done
    echo "key Z"; echo "wait 0.2"; echo "shot $out/d-zoom.png"
    echo "key Z"; echo "wait 0.2"
    # Last, as it is a dialog on VGA only: elsewhere F changes the colours at once.
    echo "key F"; echo "wait 0.2"; echo "shot $out/d-colours.png"
}

PrintScript() {
    echo "key Esc"; echo "wait 0.3"; echo "key Enter"; echo "wait 0.1"
    # From the index (I) to the last page, to the printer.
    echo "key F1"; echo "wait 0.1"; echo "key i"; echo "wait 0.1"
    echo "key I"; echo "key Enter"; echo "wait 0.1"
    echo "text 1000"; echo "key Enter"; echo "wait 0.1"
    echo "key i"; echo "wait 2"
}

ProfileOptions() {
    case "$1" in
        vgaV) echo "--adapter=vga /V" ;;
        *) echo "--adapter=$1" ;;
    esac
}

# Makes the files of one set in directory $2.
MakeSet() {
    local issue=${1%/*} what=${1#*/} out=$2 run copy
    run=$work/run-${issue}-${what}
    mkdir -p "$run" "$out"
    case "$what" in
        dump)
            "$build/cpz" dump --json "$build/$issue" > "$out/dump.json"
            return ;;
        print)
            copy=$(CopyIssue "$run" "$issue")
            PrintScript > "$run/script.txt"
            (cd "$run" && "$build/reader" --headless --issue="$copy" --script="$run/script.txt" \
                --printer="$out/printed.prn" > "$run/log.txt" 2>&1) || true
            ;;
        *)
            copy=$(CopyIssue "$run" "$issue")
            ScreensScript "$out" "$(LastPage "$issue")" > "$run/script.txt"
            # shellcheck disable=SC2046
            (cd "$run" && "$build/reader" --headless --issue="$copy" --script="$run/script.txt" \
                $(ProfileOptions "$what") > "$run/log.txt" 2>&1) || true
            local f
            for f in "$out"/p*b.png; do
                [ -e "$f" ] || continue
                cmp -s "$f" "${f%b.png}.png" && rm -f "$f"
            done
            ;;
    esac
    if [ -z "$(ls -A "$out")" ] || ! grep -q "script is used up" "$run/log.txt"; then
        echo "$1: the reader did not run its script to the end:" >&2
        cat "$run/log.txt" >&2 || true
        return 1
    fi
}

failed=0
for set in "${sets[@]}"; do
    issue=${set%/*}; what=${set#*/}
    golden=$here/$issue
    [ "$what" = print ] || [ "$what" = dump ] || golden=$here/$issue/$what
    actual=$work/actual/$set
    if ! MakeSet "$set" "$actual"; then failed=1; continue; fi
    if [ "$mode" = update ]; then
        mkdir -p "$golden"
        case "$what" in
            print) cp "$actual/printed.prn" "$golden/" ;;
            dump) cp "$actual/dump.json" "$golden/" ;;
            *) rm -f "$golden"/*.png; cp "$actual"/*.png "$golden/" ;;
        esac
        echo "$set: $(ls "$actual" | wc -l) files written"
        continue
    fi
    # check: every file made is equal to its golden, and no golden is missing.
    case "$what" in
        print) rm -f "$golden/printed-ACTUAL.prn" ;;
        dump) rm -f "$golden/dump-ACTUAL.json" ;;
        *) rm -f "$golden"/*-ACTUAL.png ;;
    esac
    bad=()
    for f in "$actual"/*; do
        name=$(basename "$f")
        if ! cmp -s "$f" "$golden/$name"; then
            bad+=("$name")
            mkdir -p "$golden"
            cp "$f" "$golden/${name%.*}-ACTUAL.${name##*.}"
        fi
    done
    case "$what" in print|dump) expected=() ;; *) mapfile -t expected < <(cd "$golden" 2>/dev/null && ls ./*.png 2>/dev/null | grep -v -- '-ACTUAL' | sed 's|^\./||') ;; esac
    for name in "${expected[@]}"; do
        [ -e "$actual/$name" ] || bad+=("$name (no longer made)")
    done
    if [ ${#bad[@]} -gt 0 ]; then
        echo "$set: ${#bad[@]} differ from tests/golden/${golden#"$here"/}: ${bad[*]}" >&2
        failed=1
    else
        echo "$set: $(ls "$actual" | wc -l) files equal"
    fi
done
exit $failed
