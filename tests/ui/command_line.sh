#!/usr/bin/env bash
# The three programs' command lines, without a display: --help and --version
# answer on stdout with status 0 (the window opens none), usage errors end
# with 2, and the window started where no display can be reached says so in
# one line on stderr and ends with 1, while velmora-cli works.
#
#   command_line.sh VELMORA VELMORA_SEND VELMORA_CLI VERSION PICTURE
set -uo pipefail
velmora=$1 send=$2 cli=$3 version=$4 picture=$5

# shellcheck source=../support/lib.sh
source "$(dirname "$0")/../support/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# No display of any kind, and a session folder of our own so that no
# running copy is found.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# program | arguments | status | stdout must match (grep -E) | stderr must
# match; EMPTY: nothing may be printed there.
cases=(
  "$velmora|--version|0|^velmora $version\$|EMPTY"
  "$cli|--version|0|^velmora-cli $version\$|EMPTY"
  "$send|--version|0|^velmora-send $version\$|EMPTY"
  "$velmora|--help|0|^usage: velmora |EMPTY"
  "$velmora|-h|0|^usage: velmora |EMPTY"
  "$cli|--help|0|^usage: velmora-cli |EMPTY"
  "$send|--help|0|^usage: velmora-send |EMPTY"
  "$velmora|--bogus|2|EMPTY|unknown option '--bogus'"
  "$cli|--bogus|2|EMPTY|unknown option '--bogus'"
  "$send||2|EMPTY|^usage: velmora-send"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program args want_status want_out want_err <<<"$row"
  # shellcheck disable=SC2086  # the arguments column is split on purpose
  timeout 10 "$program" $args >"$work/out" 2>"$work/err"
  status=$?
  name="$(basename "$program") $args"
  [ "$status" -eq "$want_status" ] || check_failed "$name: status $status, expected $want_status"
  for stream in out err; do
    want=want_$stream
    if [ "${!want}" = EMPTY ]; then
      [ ! -s "$work/$stream" ] || check_failed "$name: std$stream is not empty: $(head -c 200 "$work/$stream")"
    else
      grep -qE "${!want}" "$work/$stream" || check_failed "$name: std$stream '$(head -c 200 "$work/$stream")' does not match '${!want}'"
    fi
  done
done
# The first line of --help is the usage line, the same one a usage error shows.
[ "$("$velmora" --help | head -n1)" = "$("$velmora" --bogus 2>&1 | tail -n1)" ] ||
  check_failed "velmora: the usage line of --help and of a usage error differ"

# The window without a display: none set, or one that cannot be reached.
for display in "" ":9999"; do
  if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi
  timeout 20 "$velmora" "$picture" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || check_failed "no display '$display': status $status, expected 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || check_failed "no display '$display': stderr is not one line: $(cat "$work/err")"
  grep -q 'velmora-cli' "$work/err" || check_failed "no display '$display': the line does not point to velmora-cli"
  [ ! -s "$work/out" ] || check_failed "no display '$display': stdout is not empty"
done
unset DISPLAY

# velmora-cli needs no display.
cp "$picture" "$work/app.png"
"$cli" --preset windows "$work/app.png" >/dev/null 2>"$work/err" || check_failed "velmora-cli without a display: $(cat "$work/err")"
[ -s "$work/256x256.png" ] || check_failed "velmora-cli without a display wrote no set"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
