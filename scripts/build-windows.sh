#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 and copies them to OUTDIR.
#
#   bash scripts/build-windows.sh [--arch i686|x86_64] [--tests] [OUTDIR]
#
# --arch i686 (the default) builds the shipped 32-bit programs (PE32) in
# build-win32/; --arch x86_64 builds the same sources as 64-bit programs in
# build-win64/ (what the Wine tests run where 32-bit code cannot run).
# --tests also builds the core tests (GoogleTest compiled by mingw from
# /usr/src/googletest). OUTDIR defaults to <build folder>/bin. The build's
# own output goes to stderr; the only line on stdout is OUTDIR, so
#   out=$(bash scripts/build-windows.sh)
# gives the folder of the .exe files. Environment: JOBS (parallel jobs,
# default: the number of cores), VELMORA_WIN_BUILD (the build folder), WINE
# (with --tests: the loader ctest runs the tests with, default wine64).
# pugixml and gumbo, which Debian has no mingw build of, are compiled from
# Debian's sources: scripts/debian-sources.sh checks the tarballs that
# scripts/install-deps.sh fetched and unpacks it into the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=i686
tests=OFF
outdir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=${2:?--arch needs i686 or x86_64}; shift 2 ;;
    --arch=*) arch=${1#--arch=}; shift ;;
    --tests) tests=ON; shift ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "build-windows.sh: unknown option $1" >&2; exit 2 ;;
    *) [ -z "$outdir" ] || { echo "build-windows.sh: one OUTDIR only" >&2; exit 2; }; outdir=$1; shift ;;
  esac
done
case "$arch" in
  i686) default_build=build-win32 ;;
  x86_64) default_build=build-win64 ;;
  *) echo "build-windows.sh: --arch must be i686 or x86_64" >&2; exit 2 ;;
esac
build=${VELMORA_WIN_BUILD:-$default_build}
outdir=${outdir:-$build/bin}
jobs=${JOBS:-$(nproc)}

emulator=()
if [ "$tests" = ON ]; then
  # ctest runs the test programs with it (in the prefix of WINEPREFIX).
  emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR="${WINE:-/usr/lib/wine/wine64}")
fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
pugixml=$(bash scripts/debian-sources.sh unpack pugixml "$build/debian-sources")
gumbo=$(bash scripts/debian-sources.sh unpack gumbo-parser "$build/debian-sources")
{
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
    -DVELMORA_GUI=OFF -DVELMORA_TESTS="$tests" -DVELMORA_PROJECTS=ON -DVELMORA_PUGIXML_SOURCE="$pugixml" -DVELMORA_GUMBO_SOURCE="$gumbo" "${emulator[@]}" "${launcher[@]}"
  cmake --build "$build" -j "$jobs"
} >&2

mkdir -p "$outdir"
found=0
for exe in "$build"/cli/velmora-cli.exe "$build"/app/win32/*.exe; do
  [ -f "$exe" ] || continue
  cp -f "$exe" "$outdir/"
  found=$((found + 1))
done
[ "$found" -gt 0 ] || { echo "build-windows.sh: no program was built" >&2; exit 1; }
(cd "$outdir" && pwd)
