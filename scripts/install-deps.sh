#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, tests and runs with, and
# fetches the Debian source packages the Windows builds compile themselves
# (scripts/debian-sources.sh). Idempotent: when every package is already
# installed and every source is in its cache, it returns at once.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# The i686 Linux build of the core and velmora-cli, run under qemu-i386
# (tests/i686/run.sh), links the i386 libraries: dpkg takes the architecture
# once. Their -dev packages are Multi-Arch: same, so they install beside the
# amd64 ones (at the same version, which apt keeps in step).
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libpng-dev libtiff-dev libjpeg-dev libgif-dev libfreetype-dev libfontconfig-dev
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools
  fonts-wqy-microhei
  xvfb xauth xdotool x11-utils
  imagemagick python3-pil
  # The splash screens' consumers: xmllint, the Android resource compiler and
  # the framework resources it compiles against.
  libxml2-utils aapt android-framework-res
  clang libclang-rt-14-dev
  # The .deb and its checks (scripts/package.sh, tests/package/test.sh).
  scdoc man-db dpkg-dev lintian desktop-file-utils appstream bash-completion
  # The Windows zip and installer, the cross build they carry and the Wine
  # run that tests them (tests/package/windows.sh).
  zip unzip nsis
  # velmora-cli's project file and the project files it edits (init, sync),
  # and the consumers its tests read the synced projects with (aapt and the
  # Android framework's resources, Chromium for the web's startup images,
  # icotool and icns2png)
  libtomlplusplus-dev nlohmann-json3-dev libpugixml-dev
  # The web app's index.html that sync edits, read by gumbo (an HTML5
  # parser, linked statically from its libgumbo.a)
  libgumbo-dev
  chromium icoutils icnsutils
  # velmora-cli's SVG and WebP masters, and the SVG reference renderer of its tests
  librsvg2-dev librsvg2-bin libwebp-dev
  # The JSON Schema check of the layered Apple icon's icon.json
  python3-jsonschema
  # velmora-cli --optimize (libdeflate, zopfli) and the PNG optimizers its
  # benchmark compares with (zopflipng of zopfli, optipng)
  libdeflate-dev libzopfli-dev zopfli optipng
  # The Windows build (mingw-w64, posix threads; zlib; GoogleTest's sources)
  # and its tests under Wine (64-bit: see scripts/test-windows.sh).
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-i686-dev mingw-w64-x86-64-dev
  libz-mingw-w64-dev googletest wine wine64 file
  # The Debian source packages of scripts/debian-sources.sh (pugixml and gumbo for the
  # Windows builds, which Debian has no mingw-w64 build of).
  curl
)
# The i686 Linux build and its emulated run: the cross compiler, qemu-user,
# and the i386 libraries of the core's picture kinds (zlib, libpng for the
# tests' reference decoder, libtiff, libjpeg, giflib, FreeType, Fontconfig).
# The SVG and WebP modules are left out of that build: librsvg's i386 stack
# (GLib, cairo, Pango) would more than double the install.
packages+=(
  g++-i686-linux-gnu qemu-user
  zlib1g-dev:i386 libpng-dev:i386 libtiff-dev:i386 libjpeg-dev:i386 libgif-dev:i386
  libfreetype-dev:i386 libfontconfig-dev:i386
)
# The Windows window's end-to-end run under Wine: Wine's own fonts (Marlett
# draws the caption buttons of the frames Wine draws itself).
packages+=(fonts-wine)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
$SUDO env ${VELMORA_SOURCE_CACHE:+VELMORA_SOURCE_CACHE="$VELMORA_SOURCE_CACHE"} \
  bash "$(dirname "$0")/debian-sources.sh" fetch
