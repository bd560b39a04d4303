#!/usr/bin/env bash
# velmora-cli.exe under Wine against the Linux velmora-cli: for the benchmark
# masters and the PNG conformance suite (tests/data/pngsuite, its damaged
# files included) with every preset, and the packages of each master, the
# files written must be the same bytes, the lines printed the same (the time
# in the summary aside) and the exit statuses equal; the failure texts of
# damaged PNG files (tests/data/regressions/png too) are therefore the same.
#
#   bash tests/win32/cli_identity.sh LINUX_CLI WINDOWS_CLI_EXE
#   bash tests/win32/cli_identity.sh --emulator COMMAND LINUX_CLI OTHER_CLI
#
# Runs in the Wine prefix of scripts/wine-env.sh (sourced here unless WINE is
# set already). With --emulator the other program is a Linux build for
# another processor (the i686 one under qemu-i386, tests/i686/run.sh), run as
# COMMAND OTHER_CLI: it draws key-colour pictures with the same portable code,
# so they must be the same bytes too. The masters are made by the bench's
# generator from VELMORA_BENCH_SOURCE, else ../shared/bench beside the
# repository; without it they are left out, with a note. Exit status 0 when all is the same.
set -euo pipefail
emulator=""
if [ "${1-}" = --emulator ]; then
  emulator=${2:?--emulator needs a command}
  shift 2
fi
[ $# -eq 2 ] || { echo "usage: cli_identity.sh [--emulator COMMAND] LINUX_CLI OTHER_CLI" >&2; exit 2; }
linux_cli=$(realpath "$1")
other_cli=$(realpath "$2")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -n "$emulator" ]; then
  read -ra runner <<<"$emulator"
  other_name="$(basename "$other_cli") under $emulator"
else
  if [ -z "${WINE:-}" ]; then
    # shellcheck source=../../scripts/wine-env.sh
    source "$root/scripts/wine-env.sh"
  fi
  runner=("$WINE")
  other_name="$(basename "$other_cli") ($VELMORA_WIN_ARCH)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-identity.XXXXXX")
trap 'rm -rf "$work"; declare -F wine_env_cleanup >/dev/null && wine_env_cleanup' EXIT
mkdir -p "$work/in"

# The pictures, each in a folder of its own (the set goes beside it).
masters=()
bench=${VELMORA_BENCH_SOURCE:-$root/../shared/bench}
if [ -f "$bench/gen_inputs.c" ]; then
  gcc -O2 -o "$work/gen_inputs" "$bench/gen_inputs.c" -lz
  for master in "photo 1024 photo1024" "photo 4096 photo4096" "logo 1024 logo1024" "palette 512 pal512"; do
    set -- $master
    mkdir -p "$work/in/master-$3"
    "$work/gen_inputs" "$1" "$2" "$work/in/master-$3/picture.png"
    masters+=("$3")
  done
else
  echo "cli_identity: no bench generator in $bench: the masters are left out" >&2
fi
for file in "$root"/tests/data/pngsuite/*.png "$root"/tests/data/regressions/png/*.png; do
  name=$(basename "$(dirname "$file")")-$(basename "$file" .png)
  mkdir -p "$work/in/$name"
  cp "$file" "$work/in/$name/picture.png"
done
# velmora-cli stops at the first picture that fails: the pictures that load
# (as the Linux program finds) go in one run per preset, each failing one in
# a run of its own.
pictures=()
failing=()
mkdir -p "$work/trial"
for file in "$work"/in/*/picture.png; do
  if (cd "$work" && "$linux_cli" --quiet --out "$work/trial" --preset windows "${file#"$work"/}" >/dev/null 2>&1); then
    pictures+=("${file#"$work"/}")
  else
    failing+=("${file#"$work"/}")
  fi
done
rm -rf "$work/trial"

failures=0
# run NAME ARGS...: both programs in copies of the input folder; compares
# status, output lines and every file.
run() {
  local name=$1
  shift
  local side
  for side in linux other; do
    rm -rf "$work/$side"
    mkdir "$work/$side"
    cp -r "$work/in" "$work/$side/in"
  done
  local linux_status=0 other_status=0 attempt
  (cd "$work/linux" && "$linux_cli" "$@" >"$work/linux.out" 2>"$work/linux.err") || linux_status=$?
  # A run may take minutes (the largest master's packages under emulation).
  # One still going after 15 min is stopped and made once more: under heavy
  # load Wine has been seen to stall for good, the program's threads all
  # waiting on the Wine server. A run that stalls twice fails (status 124).
  for attempt in 1 2; do
    other_status=0
    (cd "$work/other" && timeout -k 10 900 "${runner[@]}" "$other_cli" "$@" >"$work/other.out" 2>"$work/other.err") ||
      other_status=$?
    [ "$other_status" = 124 ] && [ "$attempt" = 1 ] || break
    echo "cli_identity: $name stalled for 15 min; made again" >&2
    rm -rf "$work/other"
    mkdir "$work/other"
    cp -r "$work/in" "$work/other/in"
  done
  local problem=""
  [ "$linux_status" = "$other_status" ] || problem+=" status $linux_status/$other_status;"
  # Times differ from run to run; line ends are the same ("\n") on both.
  for stream in out err; do
    for side in linux other; do
      sed -E 's/ in [0-9]+\.[0-9]{2} s$/ in T s/; s/\(([a-z ,]*)[0-9]+\.[0-9]{2} s\)$/(\1T s)/' \
        "$work/$side.$stream" >"$work/$side.$stream.cmp"
    done
    cmp -s "$work/linux.$stream.cmp" "$work/other.$stream.cmp" || {
      problem+=" std$stream differs;"
      diff "$work/linux.$stream.cmp" "$work/other.$stream.cmp" | head -5 >&2 || true
    }
  done
  (cd "$work/linux" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/linux.sums"
  (cd "$work/other" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/other.sums"
  if ! cmp -s "$work/linux.sums" "$work/other.sums"; then
    problem+=" files differ;"
    diff "$work/linux.sums" "$work/other.sums" | head -5 >&2 || true
  fi
  local files
  files=$(wc -l <"$work/linux.sums")
  if [ -n "$problem" ]; then
    echo "DIFFERENT $name:$problem" >&2
    failures=$((failures + 1))
  else
    echo "same      $name (exit $linux_status, $files files, $(grep -c . "$work/linux.err" || true) lines on stderr)"
  fi
}

# Pictures drawn through a key colour (grey or true colour with tRNS, or a
# palette with exactly one entry that is not opaque) are stretched by the
# system's StretchBlt on Windows, not by the portable code, so their icons
# may differ where the system picks other source pixels (Wine does when
# shrinking). They run apart and their differences are listed, not failed.
# Under --emulator the same portable code draws them: no list, all compared.
keyed_list=""
[ -n "$emulator" ] || keyed_list=$(python3 - "$work" "${pictures[@]}" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
for name in sys.argv[2:]:
    data = open(work + "/" + name, "rb").read()
    pos, colour, trns = 8, None, None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR": colour = body[9]
        if kind == b"tRNS": trns = body
        if kind == b"IDAT": break
        pos += 12 + length
    if trns is not None and (colour in (0, 2) or (colour == 3 and sum(a != 255 for a in trns) == 1)):
        print(name)
PY
)
portable=()
keyed=()
for picture in "${pictures[@]}"; do
  if grep -qxF "$picture" <<<"$keyed_list"; then keyed+=("$picture"); else portable+=("$picture"); fi
done
for preset in windows osx android iphone ipad; do
  run "preset $preset, ${#portable[@]} pictures" --preset "$preset" "${portable[@]}"
done
system_drawn=0
for preset in windows osx android iphone ipad; do
  for picture in "${keyed[@]}"; do
    before=$failures
    run "key colour ${picture#in/}, preset $preset" --preset "$preset" "$picture" 2>/dev/null || true
    if [ "$failures" -ne "$before" ]; then
      failures=$before
      system_drawn=$((system_drawn + 1))
      echo "system-drawn: ${picture#in/} ($preset) differs: the key colour is stretched by the system here"
    fi
  done
done
[ -n "$emulator" ] || echo "cli_identity: ${#keyed[@]} key-colour pictures drawn by the system; $system_drawn of their preset runs differ"
for picture in "${failing[@]}"; do
  run "failure of ${picture#in/}" --preset windows "$picture"
done
for master in "${masters[@]}"; do
  folder=in/master-$master
  run "packages of $master" --filter lanczos --padding 5 --background none \
    --ico "$folder/app.ico" --icns "$folder/app.icns" --android "$folder/android" --ios "$folder/ios" \
    "$folder/picture.png"
done
# A picture of no kind: the same text on both systems.
printf 'not a picture' >"$work/in/none.xyz"
run "unknown extension" --preset windows in/none.xyz

if [ "$failures" -ne 0 ]; then
  echo "cli_identity: $failures runs differ" >&2
  exit 1
fi
echo "cli_identity: $other_name writes what velmora-cli writes"
