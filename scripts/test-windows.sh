#!/usr/bin/env bash
# The Windows part of the test run: cross-builds the shipped i686 programs
# and checks them structurally (PE32, Intel 80386, only Windows' own DLLs
# imported), then in a fresh Wine prefix (scripts/wine-env.sh) runs the core
# tests of the build this machine can execute (i686 where 32-bit programs
# run, else x86_64) and compares velmora-cli.exe with the Linux velmora-cli:
# its icon sets (tests/win32/cli_identity.sh), and init and sync in the app
# projects of tests/data/projects (tests/win32/projects_identity.sh, about
# 30 s).
#
#   bash scripts/test-windows.sh [LINUX_CLI]
#
# LINUX_CLI defaults to build/cli/velmora-cli (the Linux build of
# scripts/test.sh). Environment: JOBS (parallel jobs).
set -euo pipefail
cd "$(dirname "$0")/.."
linux_cli=${1:-build/cli/velmora-cli}
jobs=${JOBS:-$(nproc)}
[ -x "$linux_cli" ] || { echo "test-windows.sh: no Linux velmora-cli at $linux_cli" >&2; exit 1; }

# The shipped programs.
bin32=$(JOBS=$jobs bash scripts/build-windows.sh --arch i686)
bash tests/win32/check_imports.sh "$bin32"

source scripts/wine-env.sh
if [ "$VELMORA_WIN_ARCH" = i686 ]; then
  build=build-win32
else
  build=build-win64
fi
bin=$(JOBS=$jobs WINE=$WINE bash scripts/build-windows.sh --arch "$VELMORA_WIN_ARCH" --tests)
echo "Windows tests: the $VELMORA_WIN_ARCH build under $WINE"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L "core|win32"
bash tests/win32/cli_identity.sh "$linux_cli" "$bin/velmora-cli.exe"
bash tests/win32/projects_identity.sh "$linux_cli" "$bin/velmora-cli.exe"
# The window velmora.exe end to end under Xvfb + Wine (its own display and
# prefix); form_place comes from the Linux build. Status 77: skipped.
bash tests/ui-win32/end_to_end.sh "$bin" "$linux_cli" "$(dirname "$linux_cli")/../tests/form_place" \
  tests/data/window/basn6a08.png build/test-artifacts || [ $? -eq 77 ]
