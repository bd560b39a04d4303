#!/usr/bin/env bash
# Builds the release programs and writes the installable packages into
# OUTDIR (default dist/):
#
#   velmora_<version>_amd64.deb        the Debian package (CPack, dependencies
#                                      computed by dpkg-shlibdeps)
#   velmora-<version>-win64.zip        the 64-bit Windows programs (x86_64),
#                                      README.txt and the licences
#   velmora-<version>-win64-setup.exe  their NSIS installer, a 64-bit program
#   velmora-<version>-win32.zip        the same for 32-bit Windows (i686)
#   velmora-<version>-win32-setup.exe  their installer, a 32-bit program
#
#   scripts/package.sh [--deb | --windows] [OUTDIR]
#
# --deb or --windows makes only those. The Linux build goes to
# $PACKAGE_BUILD_DIR (default build-package), the Windows ones to
# scripts/build-windows.sh's folders; the build jobs to $PACKAGE_JOBS (default:
# the number of cores). Prints the path of each package written.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../tests/support/lib.sh
source tests/support/lib.sh
deb=1 windows=1
case ${1-} in
  --deb) windows=0; shift ;;
  --windows) deb=0; shift ;;
esac
out=${1:-dist}
build=${PACKAGE_BUILD_DIR:-build-package}
jobs=${PACKAGE_JOBS:-$(nproc)}

bash scripts/install-deps.sh
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(project_version)

if [ "$windows" = 1 ]; then
  for arch in x86_64 i686; do
    bin=$(JOBS=$jobs bash scripts/build-windows.sh --arch "$arch")
    bash packaging/windows/make-packages.sh "$arch" "$bin" "$out" "$version"
  done
fi
[ "$deb" = 1 ] || exit 0

# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations bound at start), as a package built by dpkg-buildpackage gets.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=ON -DVELMORA_TESTS=OFF \
  -DVELMORA_SANITIZE=OFF "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$out/cpack"
(cd "$build" && cpack -G DEB -B "$out/cpack" >/dev/null)
package=$(find "$out/cpack" -maxdepth 1 -name "velmora_${version}_amd64.deb" | head -n1)
[ -n "$package" ] || fail "package.sh: CPack wrote no velmora_${version}_amd64.deb"
mv -f "$package" "$out/"
rm -rf "$out/cpack"
echo "$out/$(basename "$package")"
