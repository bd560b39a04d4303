#!/usr/bin/env bash
# Writes the icons of the pictures the system reads and draws on Windows (TIFF,
# JPEG and GIF content, metafiles, PNG pictures with a key colour) with the
# Linux velmora-cli and with velmora-cli.exe under wine64, and prints per
# picture and edge length whether the two files are the same bytes, or how
# many pixels differ and by how much at most.
#
#   bash tests/win32/kinds/compare-with-linux.sh LINUX_CLI WINDOWS_CLI_EXE [SIZES]
#
# SIZES defaults to 16,29,32,48,57,64,256 (shrinking, whole-number and other
# enlargements of the 32-pixel test pictures). Runs in a fresh Wine prefix
# (scripts/wine-env.sh), which it removes.
set -euo pipefail
cd "$(dirname "$0")/../../.."
linux_cli=$(realpath "${1:?the Linux velmora-cli}")
windows_cli=$(realpath "${2:?velmora-cli.exe}")
sizes=${3:-16,29,32,48,57,64,256}
data=tests/data

work=$(mktemp -d)
VELMORA_WINE_ARCH=x86_64 VELMORA_WINE_KEEP_TRAP=1
# shellcheck source=../../../scripts/wine-env.sh
source scripts/wine-env.sh
trap 'wine_env_cleanup; rm -rf "$work"' EXIT

mkdir -p "$work/in"
cp "$data"/tiff/*.tif* "$data"/metafile/*.emf "$data"/metafile/*.wmf "$work/in/"
cp "$data/hardening/small.gif" "$work/in/small-gif.tif"
cp "$data/hardening/small.jpg" "$work/in/small-jpg.tif"
for f in tbrn2c08 tbbn0g04 tbwn0g16 tbbn3p08 tp1n3p08; do cp "$data/pngsuite/$f.png" "$work/in/"; done

for path in "$work"/in/*; do
  name=$(basename "$path")
  mkdir -p "$work/linux/$name" "$work/windows/$name"
  linux_text=$("$linux_cli" --quiet --sizes "$sizes" --out "$work/linux/$name" "$path" 2>&1) || true
  windows_text=$("$WINE" "$windows_cli" --quiet --sizes "$sizes" --out "Z:$work/windows/$name" "Z:$path" 2>&1 | tr -d '\r') || true
  python3 - "$work/linux/$name" "$work/windows/$name" "$sizes" "$name" "$linux_text" "$windows_text" <<'PY'
import os, struct, sys, zlib
linux, windows, sizes, name, linux_text, windows_text = sys.argv[1:7]

def pixels(path):
    data = open(path, 'rb').read()
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width = struct.unpack('>I', body[:4])[0]
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, out = zlib.decompress(idat), width * 3, bytearray()
    for row in range(len(raw) // (stride + 1)):
        line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(3, stride):  # the writer's Sub filter
            line[i] = (line[i] + line[i - 3]) & 255
        out += line
    return out

cells = []
for n in sizes.split(','):
    a, b = f'{linux}/{n}x{n}.png', f'{windows}/{n}x{n}.png'
    if not os.path.exists(a) or not os.path.exists(b):
        cells.append(f'{n}: linux {"ok" if os.path.exists(a) else "-"} / windows {"ok" if os.path.exists(b) else "-"}')
        continue
    if open(a, 'rb').read() == open(b, 'rb').read():
        cells.append(f'{n}: same')
        continue
    pa, pb = pixels(a), pixels(b)
    differ = sum(pa[i:i + 3] != pb[i:i + 3] for i in range(0, len(pa), 3))
    cells.append(f'{n}: {differ} px differ, max {max(abs(x - y) for x, y in zip(pa, pb))}')
print(f'{name}: ' + '; '.join(cells))
for label, text in (('linux', linux_text), ('windows', windows_text)):
    if text.strip():
        print(f'  {label}: {text.strip()}')
PY
done
