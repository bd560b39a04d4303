#!/usr/bin/env bash
# Writes the Windows packages of the programs in BINDIR into OUTDIR:
#
#   velmora-<version>-<suffix>.zip        the .exe files, README.txt, licences/
#   velmora-<version>-<suffix>-setup.exe  the NSIS installer (velmora.nsi)
#
#   make-packages.sh i686|x86_64 BINDIR OUTDIR VERSION
#
# x86_64 gives the 64-bit packages (suffix win64, a 64-bit installer, itself
# a 64-bit program), for 64-bit Windows; i686 the 32-bit ones (suffix win32, a
# 32-bit installer), for 32-bit Windows. Both are shipped. Prints the path of
# each file written.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
arch=$1 bindir=$(cd "$2" && pwd) outdir=$3 version=$4
case $arch in
  i686) suffix=win32 nsis_target=() ;;
  x86_64) suffix=win64 nsis_target=(-DAMD64) ;;
  *) echo "make-packages.sh: arch must be i686 or x86_64" >&2; exit 2 ;;
esac
for exe in velmora-cli.exe velmora-send.exe; do
  [ -f "$bindir/$exe" ] || { echo "make-packages.sh: $bindir/$exe is missing" >&2; exit 1; }
done
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=velmora-$version
mkdir -p "$stage/$name/licences"
for exe in velmora.exe velmora-cli.exe velmora-send.exe; do
  [ -f "$bindir/$exe" ] && cp "$bindir/$exe" "$stage/$name/"
done
# The README as Windows text: CR LF line ends.
sed 's/$/\r/' "$root/README.md" >"$stage/$name/README.txt"
# The licences of everything in the programs: Velmora's own, and the
# libraries linked statically (zlib; the mingw-w64 runtime with winpthreads;
# GCC's libgcc and libstdc++ under the runtime library exception; pugixml
# and gumbo, compiled from Debian's sources of the versions Debian's
# libpugixml-dev and libgumbo-dev have; the header-only toml++ and
# nlohmann-json), from Debian's copyright
# files.
licence() { sed 's/$/\r/' "$2" >"$stage/$name/licences/$1.txt"; }
licence velmora "$root/packaging/copyright"
licence zlib /usr/share/doc/libz-mingw-w64-dev/copyright
licence mingw-w64-runtime-and-winpthreads /usr/share/doc/mingw-w64-common/copyright
licence gcc-runtime-libraries /usr/share/doc/gcc-mingw-w64-base/copyright
licence pugixml /usr/share/doc/libpugixml-dev/copyright
licence gumbo /usr/share/doc/libgumbo-dev/copyright
licence tomlplusplus /usr/share/doc/libtomlplusplus-dev/copyright
licence nlohmann-json /usr/share/doc/nlohmann-json3-dev/copyright

zip_file=$outdir/$name-$suffix.zip
rm -f "$zip_file"
(cd "$stage" && zip -qrX "$zip_file" "$name")
echo "$zip_file"

cp "$root/resources/velmora.ico" "$stage/$name/velmora.ico"
setup=$outdir/$name-$suffix-setup.exe
makensis -V2 -NOCD "${nsis_target[@]}" -DVERSION="$version" -DBINDIR="$stage/$name" -DDOCDIR="$stage/$name" \
  -DOUTFILE="$setup" "$here/velmora.nsi" >&2
echo "$setup"
