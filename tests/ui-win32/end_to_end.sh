#!/usr/bin/env bash
# End to end under Xvfb + Wine: start the Windows window velmora.exe in a
# fresh Wine prefix, hand it pictures with velmora-send.exe and with a second
# velmora.exe, press its buttons and tabs with xdotool, check the icon files
# against the Linux velmora-cli's, the message boxes, the single-instance
# guard, the exit status and that a failure thrown in a window procedure ends
# in the error box, and save a screenshot.
#
#   end_to_end.sh WINDOWS_BIN VELMORA_CLI FORM_PLACE PICTURE ARTIFACT_DIR
#
# WINDOWS_BIN holds velmora.exe and velmora-send.exe (x86_64 builds run under
# wine64, i686 builds under wine where the machine runs 32-bit code). FORM_PLACE
# tells the caption, the size and the controls' places from the form table the
# window is built from. The test's own probe of the window (window_probe.cpp
# beside this script) is compiled here with the mingw compiler of the
# programs' architecture.
#
# Exit status 77 (skipped) when the Windows programs have not been built, or
# when Xvfb, xdotool, import, Wine or the mingw compiler is missing.
set -uo pipefail
bin=$1 cli=$2 form_place=$3 picture=$4 artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../support/lib.sh
source "$here/../support/lib.sh"
[ -f "$bin/velmora.exe" ] && [ -f "$bin/velmora-send.exe" ] ||
  skip "no Windows build in $bin (bash scripts/build-windows.sh --arch x86_64 makes one)"
need_tools Xvfb xdotool import file
case "$(file -b "$bin/velmora.exe")" in
  *x86-64*) arch=x86_64 wine=/usr/lib/wine/wine64 cxx=x86_64-w64-mingw32-g++-posix ;;
  *) arch=i686 wine=$(command -v wine || true) cxx=i686-w64-mingw32-g++-posix ;;
esac
[ -x "$wine" ] || skip "no Wine to run $(file -b "$bin/velmora.exe")"
command -v "$cxx" >/dev/null 2>&1 || skip "$cxx is not installed"

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && { kill -9 "$app_pid"; wait "$app_pid"; } 2>/dev/null
  declare -F wine_env_cleanup >/dev/null && wine_env_cleanup
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

read_form "$form_place"

"$cxx" -std=c++20 -O1 -Wall -Wextra -municode -DUNICODE -D_UNICODE -static -o "$work/window_probe.exe" \
  "$here/window_probe.cpp" || fail "the window probe does not compile"
# The probe's status passes through (pipefail); its lines lose the CR.
probe() { "$wine" "$work/window_probe.exe" "$@" | tr -d '\r'; }

# A display of our own, kept through the program's several starts.
start_xvfb 1024x768x24 || fail "Xvfb did not start"

# A fresh prefix (scripts/wine-env.sh: "宋体" drawn with WenQuanYi Micro Hei,
# frames and caption drawn by Wine) on that display.
VELMORA_WINE_ARCH=$arch VELMORA_WINE_KEEP_TRAP=1
# shellcheck source=../../scripts/wine-env.sh
source "$here/../../scripts/wine-env.sh" 2>"$work/wine-env.log" || fail "no Wine prefix: $(cat "$work/wine-env.log")"
wine=$WINE

mkdir "$work/art" "$work/other" "$work/cli"
cp "$picture" "$work/art/app.png"
cp "$picture" "$work/other/second.png"
printf 'not a picture' >"$work/art/damaged.png"
app=$(winepath_w "$work/art/app.png")

# The sender: a usage error, and no window to hand the name to.
"$wine" "$bin/velmora-send.exe" >/dev/null 2>&1
[ $? -eq 2 ] || fail "velmora-send without a file must exit 2"
"$wine" "$bin/velmora-send.exe" "$app" >/dev/null 2>&1
[ $? -eq 1 ] || fail "velmora-send without a window must exit 1"

# Starts velmora.exe (with its arguments) and waits for its window.
start_window() {
  "$wine" "$bin/velmora.exe" "$@" >"$work/velmora.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 300); do
    # Shown, so centred and placed for good.
    probe form >"$work/form" 2>/dev/null && [ "$(field visible)" = 1 ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "velmora.exe ended at start: $(cat "$work/velmora.log")"
    sleep 0.1
  done
  fail "no window appeared"
}
field() { sed -n "s/^$1 //p" "$work/form"; }
# Clicks the centre of a control, by the form table's place of it.
click() {
  local x y ox oy
  read -r x y < <("$form_place" centre "$1")
  read -r ox oy < <(field origin)
  xdotool mousemove $((ox + x)) $((oy + y)) click 1
}
# Waits for the program's message box; its fields go to $work/box.
wait_box() {
  for _ in $(seq 200); do probe box >"$work/box" 2>/dev/null && return 0; sleep 0.1; done
  fail "no message box appeared"
}
box_field() { sed -n "s/^$1 //p" "$work/box"; }
# Clicks a control that opens a box, until the box is open: under Wine
# without a window manager, a click that comes right after a box has closed
# can be lost while the window is being activated again.
click_for_box() {
  for _ in 1 2 3 4 5; do
    click "$1"
    for _ in $(seq 20); do probe box >"$work/box" 2>/dev/null && return 0; sleep 0.1; done
  done
  fail "no message box appeared for a click on $1"
}
# Waits until no box is open and the window takes input again (its box
# gives it back only once the box's loop has ended).
wait_box_gone() {
  for _ in $(seq 100); do
    ! probe box >/dev/null 2>&1 && probe form >"$work/form" 2>/dev/null && [ "$(field enabled)" = 1 ] && return 0
    sleep 0.1
  done
  fail "the box did not close"
}
# Waits for the box, checks it (caption "Velmora", icon 0 or 1, text), closes
# it and waits until it has gone.
check_box() {
  local icon=$1 text=$2 what=$3
  wait_box
  [ "$(box_field caption)" = "Velmora" ] || fail "$what caption: $(box_field caption)"
  [ "$(box_field icon)" = "$icon" ] || fail "$what icon: $(box_field icon)"
  [ "$(box_field text)" = "$text" ] || fail "$what text: $(box_field text)"
  probe close-box
  wait_box_gone
}

start_window
[ "$(field caption)" = "$caption" ] || fail "caption: $(field caption)"
[ "$(field client)" = "$width $height" ] || fail "client area: $(field client)"
# Centred in the work area (the frame Wine draws included). The program
# places the window before it shows it, but Wine's X11 driver can report the
# frame at 0,0 for a moment after mapping it, on a loaded machine, before the
# place the program gave arrives: the place is read until it is centred, for
# up to 5 s.
centred() {
  read -r l t r b < <(field frame)
  read -r wl wt wr wb < <(field work)
  [ $((l - wl)) -le $((wr - r + 1)) ] && [ $((l - wl)) -ge $((wr - r - 1)) ] &&
    [ $((t - wt)) -le $((wb - b + 1)) ] && [ $((t - wt)) -ge $((wb - b - 1)) ]
}
for _ in $(seq 50); do
  centred && break
  sleep 0.1
  probe form >"$work/form" 2>/dev/null
done
centred || fail "window not centred: frame $l $t $r $b in work area $wl $wt $wr $wb"

# A second copy ends at once, with status 0, without a window of its own.
timeout 30 "$wine" "$bin/velmora.exe" >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "second copy ended with $status"
[ "$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | wc -l)" -eq 1 ] || fail "a second window appeared"

# Hand over the picture; the sender returns once the window has loaded it.
timeout 30 "$wine" "$bin/velmora-send.exe" "$app" || fail "velmora-send failed"
probe form >"$work/form"
[ "$(field caption)" = "$app" ] || fail "caption is not the picture's name: $(field caption)"

# Screenshot of the window with the picture in the preview.
mkdir -p "$artifacts"
read -r l t r b < <(field frame)
import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$artifacts/window-win32.png" ||
  fail "screenshot failed"
echo "screenshot: $artifacts/window-win32.png"

# "一键生成" writes the Windows set beside the picture, the same bytes as
# velmora-cli's. The probe's question waits until the handler has ended.
click Button3
for _ in $(seq 300); do [ -e "$work/art/16x16.png" ] && break; sleep 0.1; done
[ -e "$work/art/16x16.png" ] || fail "generation did not start"
probe memo >"$work/memo"
[ "$(tr '\n' ' ' <"$work/memo")" = "Memo1 16*16 32*32 48*48 256*256 " ] || fail "log: $(cat "$work/memo")"
"$cli" --preset windows --out "$work/cli" "$work/art/app.png" >/dev/null || fail "velmora-cli failed"
for f in 16x16.png 32x32.png 48x48.png 256x256.png; do
  cmp -s "$work/art/$f" "$work/cli/$f" || fail "$f differs from velmora-cli's"
done
[ "$(ls "$work/art" | wc -l)" -eq 6 ] || fail "unexpected files: $(ls "$work/art")"

# A damaged picture: the error box with the reader's text and the stop icon
# is open while the sender waits; the sender returns 0 once it is closed.
"$wine" "$bin/velmora-send.exe" "$(winepath_w "$work/art/damaged.png")" >/dev/null 2>&1 &
send_pid=$!
wait_box
kill -0 "$send_pid" 2>/dev/null || fail "the sender did not wait for the error box"
[ "$(box_field caption)" = "Velmora" ] || fail "error box caption: $(box_field caption)"
[ "$(box_field icon)" = 1 ] || fail "the error box has no icon"
expected='The file being read is not a valid "Portable Network Graphics" image because it contains an invalid header. This file may be corrupted, try obtaining it again.'
[ "$(box_field text)" = "$expected" ] || fail "error box text: $(box_field text)"
probe close-box || fail "could not close the error box"
timeout 30 tail --pid="$send_pid" -f /dev/null || fail "the sender did not return after the box closed"
wait "$send_pid"
status=$?
[ "$status" -eq 0 ] || fail "velmora-send returned $status after the error box"
probe form >"$work/form"
[ "$(field caption)" = "$(winepath_w "$work/art/damaged.png")" ] || fail "caption after the failed load: $(field caption)"

# velmora.exe FILE while a copy runs: the name goes to that copy, and the new
# process ends with status 0.
timeout 30 "$wine" "$bin/velmora.exe" "$(winepath_w "$work/other/second.png")" >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "velmora.exe FILE beside a running copy ended with $status"
probe form >"$work/form"
[ "$(field caption)" = "$(winepath_w "$work/other/second.png")" ] || fail "the running copy did not open the file"

# The exit button ends the program with status 0 and releases the mutex.
click Button1
wait_exit "$app_pid" "the exit button"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "velmora.exe ended with $exit_status"

# velmora.exe FILE as the first copy opens the file as a drop would; a
# killed copy frees the mutex for the next start.
start_window "$app"
for _ in $(seq 100); do
  probe form >"$work/form"
  [ "$(field caption)" = "$app" ] && break
  sleep 0.1
done
[ "$(field caption)" = "$app" ] || fail "velmora.exe FILE did not open the file: $(field caption)"
{ kill -9 "$app_pid"; wait "$app_pid"; } 2>/dev/null
app_pid=""
start_window

# Without a picture, "一键生成" shows the information box: no icon.
click Button3
check_box 0 "空空如也" "information box"
# Enter and Escape close it too.
for key in return escape; do
  click_for_box Button3
  probe key-box "$key" || fail "no box for the $key key"
  wait_box_gone
done

# The tabs take clicks where they are drawn: the right part of the drawn
# "关于" tab (drawn from about x 78 to 146, where the native item ends at
# about 113) selects it, and the first tab selects the first page again.
tab_click() {
  local ox oy
  probe form >"$work/form"
  read -r ox oy < <(field origin)
  xdotool mousemove $((ox + $1)) $((oy + 12)) click 1
  for _ in $(seq 50); do [ "$(probe tab)" = "$2" ] && return 0; sleep 0.1; done
  fail "a click at x $1 of the tabs did not select tab $2 (selected: $(probe tab))"
}
tab_click 140 1
tab_click 20 0

# A failure thrown in the window procedure itself (the test hook
# VELMORA_TEST_THROW makes a click on Button4 throw it, past the handlers'
# runner) ends in the error box, and the program goes on.
{ kill -9 "$app_pid"; wait "$app_pid"; } 2>/dev/null
app_pid=""
export VELMORA_TEST_THROW="Thrown by the window procedure"
start_window
unset VELMORA_TEST_THROW
click Button4
check_box 1 "Thrown by the window procedure." "error box after the throw"
kill -0 "$app_pid" 2>/dev/null || fail "velmora.exe ended after the throw"
click_for_box Button3
check_box 0 "空空如也" "information box after the throw"
echo "PASS ($(basename "$wine"))"
