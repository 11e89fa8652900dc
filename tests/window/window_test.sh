#!/usr/bin/env bash
# The reader's window under Xvfb, with no window manager, driven by xdotool: F12 saves the
# screen at the window's 4:3 (the framebuffer with --raw-shots) and the title names no file;
# the volume keys belong to the window; full screen covers the whole display; place, size,
# full screen, volume and mute come back in the next run from $XDG_CONFIG_HOME/reader.
#   window_test.sh BUILD_DIR
set -uo pipefail
build="$1"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./test installs it)"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reader_window.XXXXXX")"
xvfb=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A display of its own: the first free number from 90 on.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
cp -r "$build/issue" "$scratch/issue"
mkdir "$scratch/start"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
config="$XDG_CONFIG_HOME/reader/window.cfg"

# Starts the reader; waits for its window and past the sound menu to the first page.
start() {
  (cd "$scratch/start" && exec "$build/reader" --issue="$scratch/issue" --adapter=ega "$@" \
     >>"$scratch/reader.out" 2>&1) &
  reader=$!
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name '^Reader' 2>/dev/null | tail -1)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { fail "no window"; cat "$scratch/reader.out"; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
  press Escape 0.5   # the sound menu: no sound
  press Return 1     # the title screen
}
press() { xdotool key "$1"; sleep "${2:-0.3}"; }
title() { xdotool getwindowname "$window"; }
geometry() { xdotool getwindowgeometry "$window" | tr -s ' ' | sed -n 's/.*Position: \([0-9,]*\).*/\1/p;s/.*Geometry: \([0-9x]*\).*/\1/p' | tr '\n' ' '; }
stop() {
  press Escape 0.5
  press Escape 0.5
  for _ in $(seq 50); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
  wait "$reader"
  local rc=$?
  reader=""
  [ "$rc" -eq 0 ] || fail "the reader ended with $rc"
}
setting() { sed -n "s/^$1 //p" "$config"; }
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

# First run: the default window, centred.
start
echo "first window: $(geometry)"
[ "$(geometry)" = "160,152 960x720 " ] || fail "the first window is at $(geometry), not centred at 960x720"
press F12 0.5
shot="$scratch/start/screenshot-001.png"
[ -f "$shot" ] || fail "F12 wrote no screenshot"
[ -f "$shot" ] && { [ "$(png_size "$shot")" = 640x480 ] || fail "the EGA screenshot is $(png_size "$shot"), not 640x480"; }
[ "$(title)" = "Reader (screenshot saved)" ] || fail "the title after F12: $(title)"
grep -qx "reader: screenshot saved as $shot" "$scratch/reader.out" || fail "the terminal does not say where the screenshot went"
press ctrl+alt+Down
[ "$(title)" = "Reader (volume 90%)" ] || fail "the title after Ctrl+Alt+Down: $(title)"
press ctrl+alt+m
[ "$(title)" = "Reader (sound off)" ] || fail "the title after Ctrl+Alt+M: $(title)"
sleep 3
[ "$(title)" = "Reader" ] || fail "the title keeps its note: $(title)"
# The window takes the volume keys: the page stays where it was (Down would not move it,
# but M is no key of the reader's either way; Ctrl+Alt reach nothing).
xdotool windowmove --sync "$window" 100 60 2>/dev/null; sleep 0.3
xdotool windowsize --sync "$window" 800 600 2>/dev/null; sleep 0.3
press alt+Return 1
echo "full screen: $(geometry)"
[ "$(geometry)" = "0,0 1280x1024 " ] || fail "full screen without a window manager covers $(geometry), not the display"
stop
echo "kept: $(tr '\n' ' ' <"$config")"
[ "$(setting fullscreen)" = 1 ] || fail "full screen is not kept"
[ "$(setting volume)" = 90 ] || fail "the volume kept is $(setting volume)"
[ "$(setting mute)" = 1 ] || fail "the mute is not kept"
[ "$(setting x),$(setting y) $(setting width)x$(setting height)" = "100,60 800x600" ] ||
  fail "the window place kept is $(setting x),$(setting y) $(setting width)x$(setting height)"

# Second run: full screen again; Alt+Enter goes back to the place of the first run.
start --raw-shots
echo "second window: $(geometry)"
[ "$(geometry)" = "0,0 1280x1024 " ] || fail "the second run does not start in full screen: $(geometry)"
press alt+Return 1
[ "$(geometry)" = "100,60 800x600 " ] || fail "out of full screen the window is at $(geometry), not its kept place"
press F12 0.5
raw="$scratch/start/screenshot-002.png"
[ -f "$raw" ] && { [ "$(png_size "$raw")" = 640x350 ] || fail "--raw-shots gives $(png_size "$raw"), not 640x350"; }
[ -f "$raw" ] || fail "F12 wrote no second screenshot"
stop
[ "$(setting fullscreen)" = 0 ] || fail "leaving full screen is not kept"
grep -v -e "^reader: screenshot saved as " -e "^reader: no sound output" -e "^Gracias" -e '^$' "$scratch/reader.out" &&
  fail "the reader said more than its own lines (above)"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
