#!/usr/bin/env bash
# The Windows packages as a user installs them:
#
#   - scripts/package.sh --windows writes, for 64-bit Windows,
#     velmora-<version>-win64.zip and velmora-<version>-win64-setup.exe, and
#     for 32-bit Windows the -win32 pair: each zip holds its .exe files
#     (PE32+ x86-64 or PE32 i386), README.txt and the licences; each
#     installer is an NSIS program of its own width
#   - the shipped 64-bit installer runs silently (/S) under wine64 in a fresh
#     prefix, per user and per machine: the files, the Start-menu shortcut,
#     "Open with" and the PATH entry are there, the installed velmora-cli.exe
#     writes the same icon set as the Linux velmora-cli and, with init and
#     sync, the same icons into an app project, and the silent
#     uninstaller leaves no file, registry key or PATH entry behind
#
# The 32-bit installer runs the same way where the machine can run 32-bit
# code under Wine; elsewhere it is checked as a file only (the script says so).
#
#   tests/package/windows.sh LINUX_VELMORA_CLI
set -uo pipefail
cd "$(dirname "$0")/../.."
linux_cli=$(realpath "${1:?usage: windows.sh LINUX_VELMORA_CLI}")
# shellcheck source=../support/lib.sh
source tests/support/lib.sh
version=$(project_version)

work=$(mktemp -d)
cleanup() {
  declare -F wine_env_cleanup >/dev/null && wine_env_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# The shipped packages.
bash scripts/package.sh --windows "$work/dist" >"$work/package.log" 2>&1 || {
  tail -n 40 "$work/package.log"
  fail "scripts/package.sh --windows"
}
# suffix | what `file` says of the installer | of each program
widths=(
  "win64|^PE32\+ executable \(GUI\) x86-64|^PE32\+ executable.*x86-64"
  "win32|^PE32 executable \(GUI\) Intel 80386|^PE32 executable.*Intel 80386"
)
for row in "${widths[@]}"; do
  IFS='|' read -r suffix setup_kind exe_kind <<<"$row"
  zip_file=$work/dist/velmora-$version-$suffix.zip
  setup=$work/dist/velmora-$version-$suffix-setup.exe
  for f in "$zip_file" "$setup"; do
    [ -s "$f" ] && echo "package: $(basename "$f") ($(stat -c %s "$f") bytes)" || check_failed "missing: $(basename "$f")"
  done
  # `file` names NSIS in 32-bit installers only; the signature of NSIS's
  # data block is in both.
  file -b "$setup" | grep -qE "$setup_kind" && grep -qaF NullsoftInst "$setup" ||
    check_failed "$suffix-setup.exe is not the NSIS installer of its width: $(file -b "$setup")"
  mkdir "$work/$suffix"
  unzip -q "$zip_file" -d "$work/$suffix" || check_failed "unzip $suffix"
  top=$work/$suffix/velmora-$version
  for f in velmora-cli.exe velmora-send.exe README.txt licences/velmora.txt licences/zlib.txt \
    licences/mingw-w64-runtime-and-winpthreads.txt licences/gcc-runtime-libraries.txt licences/pugixml.txt licences/gumbo.txt \
    licences/tomlplusplus.txt licences/nlohmann-json.txt; do
    [ -s "$top/$f" ] || check_failed "$suffix zip: missing $f"
  done
  for exe in "$top"/*.exe; do
    file -b "$exe" | grep -qE "$exe_kind" || check_failed "$suffix zip: $(basename "$exe") is of another width: $(file -b "$exe")"
  done
  head -n 1 "$top/README.txt" | grep -q $'\r$' || check_failed "$suffix README.txt has no CR LF line ends"
done

# The installers that run here, in a fresh prefix (scripts/wine-env.sh): the
# 64-bit one always, the 32-bit one where Wine runs 32-bit code.
VELMORA_WINE_ARCH=x86_64 VELMORA_WINE_KEEP_TRAP=1
# shellcheck source=../../scripts/wine-env.sh
source scripts/wine-env.sh || fail "no Wine prefix"
wineserver=$WINESERVER
runs=("win64|$WINE")
if [ -x /usr/lib/wine/wine ] && timeout 60 /usr/lib/wine/wine cmd /c exit 0 >/dev/null 2>&1; then
  runs+=("win32|/usr/lib/wine/wine")
else
  echo "this machine runs no 32-bit code: the 32-bit installer is checked as a file only"
fi

reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -nE "s/^ +$2 +REG_[A-Z_]+ +//p"; }
reg_has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
drive_c_files() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort); }

picture=tests/data/window/basn6a08.png
mkdir -p "$work/linux-set"
"$linux_cli" --quiet --preset windows --out "$work/linux-set" "$picture" || check_failed "the Linux velmora-cli failed"
# An app project (Electron's: its icons are few) after init and sync.
project=tests/data/projects/electron
cp -r "$project" "$work/linux-project" && cp "$picture" "$work/linux-project/icon.png"
{ "$linux_cli" init --quiet --project "$work/linux-project" "$work/linux-project/icon.png" &&
  "$linux_cli" sync --quiet --project "$work/linux-project"; } || check_failed "the Linux velmora-cli's init and sync failed"

# mode | the root of its registry keys | its PATH key
modes=(
  "CurrentUser|HKCU|HKCU\\Environment"
  "AllUsers|HKLM|HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"
)
for run in "${runs[@]}"; do
  IFS='|' read -r suffix wine <<<"$run"
  setup=$work/dist/velmora-$version-$suffix-setup.exe
  echo "running velmora-$version-$suffix-setup.exe under $(basename "$wine")"
  have_window=0
  [ -f "$work/$suffix/velmora-$version/velmora.exe" ] && have_window=1
  for row in "${modes[@]}"; do
    IFS='|' read -r mode root path_key <<<"$row"
    before=$(drive_c_files)
    path_before=$(reg_value "$path_key" Path)
    timeout 120 "$wine" "$(winepath_w "$setup")" /S "/$mode" /ADDTOPATH
    status=$?
    "$wineserver" -w
    [ "$status" -eq 0 ] || check_failed "$suffix $mode: the installer ended with $status"
    instdir=$(reg_value "$root\\Software\\Velmora" InstallDir)
    [ -n "$instdir" ] || { check_failed "$suffix $mode: no InstallDir in $root\\Software\\Velmora"; continue; }
    unix_instdir=$("$wine" winepath -u "$instdir" 2>/dev/null | tr -d '\r')
    echo "$suffix $mode: installed into $instdir"
    for f in velmora-cli.exe velmora-send.exe README.txt Uninstall.exe licences/zlib.txt licences/pugixml.txt; do
      [ -s "$unix_instdir/$f" ] || check_failed "$suffix $mode: $f was not installed"
    done
    [ -n "$(reg_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora" UninstallString)" ] ||
      check_failed "$suffix $mode: no entry in the list of installed programs"
    [[ ";$(reg_value "$path_key" Path);" == *";$instdir;"* ]] || check_failed "$suffix $mode: /ADDTOPATH did not put the folder on the PATH"
    if [ "$have_window" = 1 ]; then
      [ -n "$(find "$WINEPREFIX/drive_c" -name 'Velmora.lnk' -path '*Start Menu*')" ] || check_failed "$suffix $mode: no Start-menu shortcut"
      reg_has_key "$root\\Software\\Classes\\.png\\OpenWithProgids" || check_failed "$suffix $mode: .png has no Open with entry"
      "$wine" reg query "$root\\Software\\Classes\\Applications\\velmora.exe\\shell\\open\\command" 2>/dev/null |
        grep -qF 'velmora.exe" "%1"' || check_failed "$suffix $mode: no open command for velmora.exe"
    fi

    # The installed velmora-cli.exe writes the Linux program's bytes.
    rm -rf "$work/wine-set"
    mkdir "$work/wine-set"
    timeout 120 "$wine" "$instdir\\velmora-cli.exe" --quiet --preset windows --out "$(winepath_w "$work/wine-set")" \
      "$(winepath_w "$picture")" >"$work/cli.log" 2>&1 || check_failed "$suffix $mode: velmora-cli.exe failed: $(cat "$work/cli.log")"
    diff -r "$work/linux-set" "$work/wine-set" >/dev/null || check_failed "$suffix $mode: velmora-cli.exe wrote other files than velmora-cli"
    rm -rf "$work/wine-project"
    cp -r "$project" "$work/wine-project" && cp "$picture" "$work/wine-project/icon.png"
    { timeout 120 "$wine" "$instdir\\velmora-cli.exe" init --quiet --project "$(winepath_w "$work/wine-project")" \
        "$(winepath_w "$work/wine-project/icon.png")" &&
      timeout 120 "$wine" "$instdir\\velmora-cli.exe" sync --quiet --project "$(winepath_w "$work/wine-project")"; } \
      >"$work/cli.log" 2>&1 || check_failed "$suffix $mode: velmora-cli.exe init and sync failed: $(cat "$work/cli.log")"
    diff -r "$work/linux-project" "$work/wine-project" >/dev/null ||
      check_failed "$suffix $mode: velmora-cli.exe synced other files than velmora-cli"

    # The silent uninstaller takes everything away again. It runs from a copy
    # of itself in a folder of its own in the temporary folder, which it marks
    # to be deleted at the next start: Wine's restart (wineboot -r) deletes the
    # copy here but leaves its empty folder (~nsuN.tmp), which alone may stay.
    timeout 120 "$wine" "$instdir\\Uninstall.exe" /S
    status=$?
    "$wineserver" -w
    [ "$status" -eq 0 ] || check_failed "$suffix $mode: the uninstaller ended with $status"
    "$wine" wineboot -r >/dev/null 2>&1
    "$wineserver" -w
    [ ! -e "$unix_instdir" ] || check_failed "$suffix $mode: the folder is left: $(cd "$unix_instdir" && find . | head)"
    left=$(diff <(echo "$before") <(drive_c_files) | grep '^>' | grep -vE '^> \./users/[^/]+/Temp/~nsu[0-9]*\.tmp$' || true)
    [ -z "$left" ] || check_failed "$suffix $mode: files left behind: $left"
    for key in "Software\\Velmora" "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora" \
      "Software\\Classes\\Velmora.Picture" "Software\\Classes\\Applications\\velmora.exe"; do
      ! reg_has_key "$root\\$key" || check_failed "$suffix $mode: registry key $root\\$key is left"
    done
    [ -z "$(reg_value "$root\\Software\\Classes\\.png\\OpenWithProgids" Velmora.Picture)" ] &&
      ! "$wine" reg query "$root\\Software\\Classes\\.png\\OpenWithProgids" /v Velmora.Picture >/dev/null 2>&1 ||
      check_failed "$suffix $mode: .png still opens with Velmora"
    [ "$(reg_value "$path_key" Path)" = "$path_before" ] || check_failed "$suffix $mode: the PATH is not as before: $(reg_value "$path_key" Path)"
  done
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
