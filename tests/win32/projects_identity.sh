#!/usr/bin/env bash
# velmora-cli.exe init and sync under Wine against the Linux velmora-cli, in
# copies of each app project of tests/data/projects: the trees they leave
# must be the same bytes (every file and folder), their exit statuses equal,
# their lines the same (paths printed with "\" by the Windows program, the
# time in the summary aside). Then, on the Windows side:
#   - a second sync writes nothing and keeps every file's modification time,
#   - sync --check exits 0, and 1 naming a file made stale,
# and both programs give the same message and exit status for bad project
# files, a picture reached through a link out of the project among them.
# Every project is named to the Windows program by its drive letter and
# backslashes; one lies in a folder whose name is not ASCII, and in one the
# files sync edits are Windows text (CR LF, a byte order mark), which must
# stay so.
#
#   bash tests/win32/projects_identity.sh LINUX_CLI WINDOWS_CLI_EXE
#
# Runs in the Wine prefix of scripts/wine-env.sh (sourced here unless WINE is
# set already). Exit status 0 when all is the same.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: projects_identity.sh LINUX_CLI WINDOWS_CLI_EXE" >&2; exit 2; }
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -z "${WINE:-}" ]; then
  # shellcheck source=../../scripts/wine-env.sh
  source "$root/scripts/wine-env.sh" || exit 1
fi
# shellcheck source=../support/lib.sh
source "$root/tests/support/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-projects.XXXXXX")
trap 'rm -rf "$work"; declare -F wine_env_cleanup >/dev/null && wine_env_cleanup' EXIT
failures=0

# normalise FILE: the lines as compared (the summary's time left out).
normalise() { sed -E 's/\([0-9]+\.[0-9]{2} s\)$/(T s)/' "$1"; }
# tree_sums FOLDER: every folder and file under it, each file with its SHA-256.
tree_sums() { (cd "$1" && find . -mindepth 1 \( -type d -printf 'folder %p\n' \) -o \( -type f -printf '%p\n' \) |
  sort | while IFS= read -r f; do case $f in folder\ *) echo "$f" ;; *) sha256sum "$f" ;; esac; done); }
# mtimes FOLDER: every file with its modification time.
mtimes() { (cd "$1" && find . -type f -printf '%T@ %p\n' | sort -k2); }

# both NAME SUBCOMMAND ARGS...: the subcommand in work/linux/NAME and
# work/windows/NAME (the Windows program is given the project by its
# Windows name); compares status, lines and trees.
both() {
  local name=$1 what=$2
  shift 2
  local linux_status=0 windows_status=0 problem=""
  (cd "$work/linux" && "$linux_cli" "$what" --project "$name" "$@" >"$work/linux.out" 2>"$work/linux.err") ||
    linux_status=$?
  (cd "$work/windows" && timeout -k 10 300 "$WINE" "$windows_cli" "$what" --project "$(winepath_w "$name")" "$@" \
    >"$work/windows.out" 2>"$work/windows.err") || windows_status=$?
  [ "$linux_status" = "$windows_status" ] || problem+=" status $linux_status/$windows_status;"
  # The paths in the lines are relative to the project: "/" on Linux, "\" on Windows.
  cmp -s <(normalise "$work/linux.out" | tr / '\\') <(normalise "$work/windows.out") || {
    problem+=" stdout differs;"
    diff <(normalise "$work/linux.out" | tr / '\\') <(normalise "$work/windows.out") | head -5 >&2
  }
  cmp -s <(normalise "$work/linux.err") <(normalise "$work/windows.err") || {
    problem+=" stderr differs;"
    diff <(normalise "$work/linux.err") <(normalise "$work/windows.err") | head -5 >&2
  }
  tree_sums "$work/linux/$name" >"$work/linux.tree"
  tree_sums "$work/windows/$name" >"$work/windows.tree"
  cmp -s "$work/linux.tree" "$work/windows.tree" || {
    problem+=" trees differ;"
    diff "$work/linux.tree" "$work/windows.tree" | head -5 >&2
  }
  if [ -n "$problem" ]; then
    check_failed "$name $what $*:$problem"
  else
    echo "same      $name: $what $* (exit $linux_status, $(wc -l <"$work/linux.tree") files and folders)$(
      [ "$linux_status" = 0 ] || echo ": $(head -n 1 "$work/linux.err")")"
  fi
  return "$windows_status"
}

# windows NAME ARGS...: the Windows program alone in work/windows/NAME.
windows() {
  local name=$1
  shift
  (cd "$work/windows" && timeout -k 10 300 "$WINE" "$windows_cli" "$@" --project "$(winepath_w "$name")")
}

mkdir -p "$work/linux" "$work/windows"
# The fixtures; Flutter's once more in a folder of a name that is not
# ASCII (Latin, Greek and CJK letters; an emoji outside the BMP); and
# Capacitor's with the files sync edits in Windows text (CR LF line ends, the
# web manifest with a UTF-8 byte order mark).
projects=()
for folder in "$root"/tests/data/projects/*/; do projects+=("$(basename "$folder")"); done
unicode="Überprüfung-προβολή-图标-🎨"
crlf=capacitor-crlf
edited=(android/app/src/main/AndroidManifest.xml ios/App/App/Info.plist public/manifest.json)
for side in linux windows; do
  for name in "${projects[@]}"; do cp -r "$root/tests/data/projects/$name" "$work/$side/$name"; done
  cp -r "$root/tests/data/projects/flutter" "$work/$side/$unicode"
  cp -r "$root/tests/data/projects/capacitor" "$work/$side/$crlf"
  for f in "${edited[@]}"; do sed -i 's/$/\r/' "$work/$side/$crlf/$f"; done
  sed -i '1s/^/\xEF\xBB\xBF/' "$work/$side/$crlf/public/manifest.json"
  for name in "${projects[@]}" "$unicode" "$crlf"; do cp "$root/tests/data/window/basn6a08.png" "$work/$side/$name/icon.png"; done
done
projects+=("$unicode" "$crlf")

for name in "${projects[@]}"; do
  # init: with the picture named relative to the current folder, as a
  # user types it there.
  linux_status=0 windows_status=0
  (cd "$work/linux" && "$linux_cli" init --project "$name" "$name/icon.png" >"$work/linux.out" 2>&1) || linux_status=$?
  (cd "$work/windows" && timeout -k 10 300 "$WINE" "$windows_cli" init --project "$name" "$name\\icon.png" \
    >"$work/windows.out" 2>&1) || windows_status=$?
  if [ "$linux_status" = 0 ] && [ "$windows_status" = 0 ] &&
     cmp -s <(tr / '\\' <"$work/linux.out") "$work/windows.out" &&
     cmp -s "$work/linux/$name/velmora.toml" "$work/windows/$name/velmora.toml"; then
    echo "same      $name: init ($(head -n 1 "$work/windows.out"))"
  else
    check_failed "$name init: exit $linux_status/$windows_status: $(diff <(tr / '\\' <"$work/linux.out") "$work/windows.out")$(
      diff "$work/linux/$name/velmora.toml" "$work/windows/$name/velmora.toml" | head -5)"
    continue
  fi
  both "$name" sync || continue
  # The second sync: nothing written, every time kept.
  mtimes "$work/windows/$name" >"$work/times.before"
  tree_sums "$work/windows/$name" >"$work/tree.before"
  second=$(windows "$name" sync 2>/dev/null)
  [ -z "$second" ] || check_failed "$name: the second sync wrote: $second"
  cmp -s "$work/times.before" <(mtimes "$work/windows/$name") && cmp -s "$work/tree.before" <(tree_sums "$work/windows/$name") ||
    check_failed "$name: the second sync changed files or their times"
  windows "$name" sync --check >/dev/null 2>&1 || check_failed "$name: --check after a sync is not 0"
done

# The edited Windows text files: changed by the sync, each line still ended
# by CR LF, the byte order mark kept.
for f in "${edited[@]}"; do
  file=$work/windows/$crlf/$f
  cmp -s "$file" "$root/tests/data/projects/capacitor/$f" && check_failed "$crlf: sync did not edit $f"
  ! grep -q $'[^\r]$' "$file" && ! grep -q '^$' "$file" || check_failed "$crlf: $f has lines without CR LF"
done
head -c 3 "$work/windows/$crlf/public/manifest.json" | cmp -s - <(printf '\xEF\xBB\xBF') ||
  check_failed "$crlf: public/manifest.json lost its byte order mark"

# A stale file: --check names it (as Windows shows it) and exits 1; sync
# mends it.
stale=electron
rm "$work/windows/$stale/build/icons/16x16.png"
out=$(windows "$stale" sync --check 2>/dev/null); status=$?
[ "$status" = 1 ] && [ "$out" = 'build\icons\16x16.png: missing' ] || check_failed "--check on a stale file: exit $status, '$out'"
windows "$stale" sync >/dev/null 2>&1 && cmp -s <(tree_sums "$work/linux/$stale") <(tree_sums "$work/windows/$stale") ||
  check_failed "sync did not mend the stale file"

# Bad project files: the same message and exit status 2, nothing written.
bad_files=(
  '[sources]\nicon = "icon.png"\n[targets.electron]\npadding = 60\n'
  '[sources]\nicon = "missing.png"\n[targets.electron]\n'
  '[sources]\nicon = "icon.png"\n[targets.electron]\n[splash]\nlogo = "../../etc/x.png"\n'
  '[sources]\nicon = "icon.png"\ncolour = "red"\n[targets.electron]\n'
  '[sources]\nicon = "icon.png"\n[targets.electron\n'
  '[sources]\nicon = "outside/icon.png"\n[targets.electron]\n'
  '[sources]\nicon = "icon.png"\n[targets.electron]\nfolder = "outside"\n'
  '\xff\xfe[\x00s\x00o\x00'
)
# "outside" is a link to a folder out of the project (Wine shows the Linux
# link as the folder it leads to).
mkdir -p "$work/elsewhere"
cp "$root/tests/data/window/basn6a08.png" "$work/elsewhere/icon.png"
for side in linux windows; do
  mkdir -p "$work/$side/bad"
  cp "$root/tests/data/window/basn6a08.png" "$work/$side/bad/icon.png"
  ln -s "$work/elsewhere" "$work/$side/bad/outside"
done
for text in "${bad_files[@]}"; do
  for side in linux windows; do printf "$text" >"$work/$side/bad/velmora.toml"; done
  status=0
  both bad sync || status=$?
  [ "$status" = 2 ] || check_failed "bad file $text: exit $status, not 2"
done

[ "$failures" -eq 0 ] || { echo "projects_identity: $failures failure(s)" >&2; exit 1; }
echo "projects_identity: velmora-cli.exe ($VELMORA_WIN_ARCH) init and sync write what velmora-cli writes"
