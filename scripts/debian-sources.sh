#!/usr/bin/env bash
# Debian source packages that a build compiles itself, where Debian has no
# package of the compiled library for that build (the Windows builds: Debian
# has no mingw-w64 build of pugixml or gumbo).
#
#   bash scripts/debian-sources.sh fetch            downloads what the cache lacks
#   bash scripts/debian-sources.sh unpack NAME DIR  DIR/<top folder> of NAME's source;
#                                                   prints that folder
#
# The tarballs are kept in VELMORA_SOURCE_CACHE (default
# /var/cache/velmora/debian-sources), outside the repository; scripts/install-deps.sh
# fetches them. Each file's SHA-256 (the one in Debian's Sources index of the
# release) is checked after the download and again before unpacking: a file
# that does not match is deleted and never unpacked.
set -euo pipefail

# package | version | file in the package's pool folder | sha256
sources=(
  "pugixml|1.13-0.2|pugixml_1.13.orig.tar.gz|5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1"
  "gumbo-parser|0.10.1+dfsg-5|gumbo-parser_0.10.1+dfsg.orig.tar.gz|bc03dfa4eeb959b9b1424c11c9450493774b575331e2b24d87aff39dee8c3594"
)
mirror=${VELMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${VELMORA_SOURCE_CACHE:-/var/cache/velmora/debian-sources}

die() { echo "debian-sources.sh: $*" >&2; exit 1; }

# pool_folder PACKAGE: main/p/pugixml (lib* packages go by their first four letters)
pool_folder() {
  case $1 in
    lib?*) echo "main/${1:0:4}/$1" ;;
    *) echo "main/${1:0:1}/$1" ;;
  esac
}

matches() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

fetch() {
  local row package version file sha part
  mkdir -p "$cache"
  for row in "${sources[@]}"; do
    IFS='|' read -r package version file sha <<<"$row"
    matches "$cache/$file" "$sha" && continue
    rm -f "$cache/$file"
    echo "fetching the Debian source $package $version: $file" >&2
    part=$(mktemp "$cache/.$file.XXXXXX")
    if ! curl -fsSL --retry 3 -o "$part" "$mirror/pool/$(pool_folder "$package")/$file"; then
      rm -f "$part"
      die "cannot download $file"
    fi
    if ! matches "$part" "$sha"; then
      rm -f "$part"
      die "$file does not have the SHA-256 of Debian's $package $version: deleted"
    fi
    chmod 644 "$part"
    mv -f "$part" "$cache/$file"
  done
}

unpack() {
  local name=$1 into=$2 row package version file sha top
  for row in "${sources[@]}"; do
    IFS='|' read -r package version file sha <<<"$row"
    [ "$package" = "$name" ] || continue
    [ -f "$cache/$file" ] || die "$cache/$file is missing: run scripts/install-deps.sh"
    matches "$cache/$file" "$sha" || die "$cache/$file does not have the SHA-256 of Debian's $package $version"
    top=$(tar -tzf "$cache/$file" | sed -n 1p)
    top=${top%%/*}
    case $top in "" | . | ..) die "$file has no top folder" ;; esac
    if [ ! -f "$into/$top/.velmora-$sha" ]; then
      rm -rf "${into:?}/$top"
      mkdir -p "$into"
      tar -xzf "$cache/$file" -C "$into" --no-same-owner
      : >"$into/$top/.velmora-$sha"
    fi
    (cd "$into/$top" && pwd)
    return 0
  done
  die "no Debian source named $name"
}

case ${1-} in
  fetch) fetch ;;
  unpack) unpack "${2:?unpack needs NAME}" "${3:?unpack needs DIR}" ;;
  *) echo "usage: debian-sources.sh fetch | unpack NAME DIR" >&2; exit 2 ;;
esac
