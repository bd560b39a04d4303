#!/usr/bin/env bash
# End to end under Xvfb: start the real window, hand it a picture with
# velmora-send, press "一键生成" with xdotool, check the icon files against
# velmora-cli's, check that a second copy ends at once with status 0, that
# file names on the command line open as a drop or go to the running copy,
# and save a screenshot.
#
#   end_to_end.sh VELMORA VELMORA_SEND VELMORA_CLI FORM_PLACE PICTURE ARTIFACT_DIR
#
# FORM_PLACE tells the caption, the size and the controls' places from the
# form table the window is built from.
#
# Exit status 77 (skipped) only when Xvfb, xdotool or import are missing.
set -uo pipefail
velmora=$1 send=$2 cli=$3 form_place=$4 picture=$5 artifacts=$6

# shellcheck source=../support/lib.sh
source "$(dirname "$0")/../support/lib.sh"
need_tools Xvfb xdotool import

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

read_form "$form_place"
# A caption as a search pattern: its dots match only dots.
caption_pattern="^${caption//./\\.}\$"

# A display of our own, kept through the program's three starts.
start_xvfb 1024x768x24 || fail "Xvfb did not start"

# A session of our own: the guard and the channel live in this folder.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
mkdir "$work/art" "$work/cli"
cp "$picture" "$work/art/app.png"

# The sender: a usage error, and no window to hand the name to.
"$send" >/dev/null 2>&1
[ $? -eq 2 ] || fail "velmora-send without a file must exit 2"
"$send" "$work/art/app.png" >/dev/null 2>&1
[ $? -eq 1 ] || fail "velmora-send without a window must exit 1"

start_window() {
  "$velmora" >"$work/velmora.log" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "$caption_pattern" 2>/dev/null | head -n1)
    [ -n "$window" ] && [ -S "$XDG_RUNTIME_DIR/Velmora.sock" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "velmora ended at start: $(cat "$work/velmora.log")"
    sleep 0.1
  done
  fail "no window appeared"
}
start_window

# Centred on the 1024 x 768 screen: for the 506 x 411 window at
# ((1024 - 506) / 2, (768 - 411) / 2) = (259, 178); no window manager adds a
# frame here.
geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry" | grep -q "Position: $(((1024 - width) / 2)),$(((768 - height) / 2))" ||
  fail "window not centred: $geometry"
echo "$geometry" | grep -q "Geometry: ${width}x${height}" || fail "window size: $geometry"

# A second copy ends at once, with status 0, without a window of its own.
timeout 10 "$velmora" >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "second copy ended with $status"
[ "$(xdotool search --onlyvisible --name "$caption_pattern" 2>/dev/null | wc -l)" -eq 1 ] || fail "a second window appeared"

# Hand over the picture; the sender returns once the window has loaded it.
timeout 20 "$send" "$work/art/app.png" || fail "velmora-send failed"
xdotool search --onlyvisible --name "^$work/art/app.png\$" >/dev/null || fail "caption is not the picture's name"

# Screenshot with the picture in the preview.
mkdir -p "$artifacts"
import -window root "$artifacts/window.png" || fail "screenshot failed"
echo "screenshot: $artifacts/window.png"

# Press the generate button at its centre.
read -r x y < <("$form_place" centre Button3)
xdotool mousemove --window "$window" "$x" "$y" click 1
for _ in $(seq 300); do [ -e "$work/art/16x16.png" ] && break; sleep 0.1; done
[ -e "$work/art/16x16.png" ] || fail "generation did not start"
# The window serves the channel only between handlers: a second hand-over
# of the same picture returns once the generation has ended.
timeout 60 "$send" "$work/art/app.png" || fail "velmora-send after generation failed"
"$cli" --preset windows --out "$work/cli" "$work/art/app.png" >/dev/null || fail "velmora-cli failed"
for f in 16x16.png 32x32.png 48x48.png 256x256.png; do
  cmp -s "$work/art/$f" "$work/cli/$f" || fail "$f differs from velmora-cli's"
done
[ "$(ls "$work/art" | wc -l)" -eq 5 ] || fail "unexpected files: $(ls "$work/art")"

# The exit button ends the program with status 0 and releases the guard.
read -r x y < <("$form_place" centre Button1)
xdotool mousemove --window "$window" "$x" "$y" click 1
wait_exit "$app_pid" "the exit button"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "velmora ended with $exit_status"

# A copy that is killed releases the guard too.
start_window
{ kill -9 "$app_pid"; wait "$app_pid"; } 2>/dev/null
start_window

# File names for a running copy: a second copy hands each over (relative
# names made absolute against its own folder), shows nothing and ends with 0.
mkdir "$work/one" "$work/two" "$work/three"
cp "$picture" "$work/one/a.png"
cp "$picture" "$work/two/b.png"
cp "$picture" "$work/three/c.png"
printf 'not a picture' > "$work/two/bad.png"
(cd "$work" && timeout 20 "$velmora" one/a.png two/b.png) || fail "a second copy with files did not end with 0"
xdotool search --onlyvisible --name "^$work/two/b.png\$" >/dev/null || fail "the handed-over names did not reach the window"
[ "$(xdotool search --onlyvisible --name "$caption_pattern|^$work/" 2>/dev/null | wc -l)" -eq 1 ] ||
  fail "a second window appeared"
{ kill -9 "$app_pid"; wait "$app_pid"; } 2>/dev/null

# File names at start: opened in order as a drop; the damaged one shows the
# error box and ends the list, so the preview and the output folder stay
# those of the first picture.
(cd "$work" && exec "$velmora" one/a.png two/bad.png three/c.png) >"$work/velmora.log" 2>&1 &
app_pid=$!
box=""
for _ in $(seq 300); do
  box=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1)
  [ -n "$box" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "velmora with files ended at start: $(cat "$work/velmora.log")"
  sleep 0.1
done
[ -n "$box" ] || fail "no error box for the damaged picture"
window=$(xdotool search --onlyvisible --name "^$work/two/bad.png\$" 2>/dev/null | head -n1)
[ -n "$window" ] || fail "the caption is not the failing name"
xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1 && fail "the error box did not close"
read -r x y < <("$form_place" centre Button3)
xdotool mousemove --window "$window" "$x" "$y" click 1
for _ in $(seq 300); do [ -e "$work/one/256x256.png" ] && break; sleep 0.1; done
[ -e "$work/one/256x256.png" ] || fail "the set was not written beside the first picture"
[ ! -e "$work/three/16x16.png" ] || fail "the name after the failing one was opened"
echo "PASS"
