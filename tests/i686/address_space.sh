#!/usr/bin/env bash
# The i686 velmora-cli in the address space of a 32-bit Windows program:
# qemu-i386 -R 0x80000000 gives the guest 2 GiB, as Windows gives a program
# not marked large-address-aware (program, libraries, stack and heap in it),
# and -R 0xc0000000 3 GiB, as 32-bit Windows started with /3GB gives one that
# is (64-bit Windows gives it 4 GiB).
# Each job below either succeeds, or fails with a message of the program's own
# on stderr and exit status 1: never a crash or an abort, and no partial file (every file left
# in the output folder is a whole PNG, ICO or ICNS file).
#
#   bash tests/i686/address_space.sh I686_CLI [RESERVE...]
#
# Each RESERVE is an address space for qemu-i386 -R (default: 0x80000000 and
# 0xc0000000); 0 leaves qemu's default, the whole 4 GiB. Each job prints its
# status, time and the emulator's peak resident memory (the guest's and
# qemu's own, together).
set -euo pipefail
cli=$(realpath "${1:?usage: address_space.sh I686_CLI [RESERVE...]}")
shift
reserves=("$@")
[ ${#reserves[@]} -gt 0 ] || reserves=(0x80000000 0xc0000000)

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-i686-space.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The largest picture the readers accept: 16384 x 16384 (2^28 pixels, 1 GiB
# as RGBA), 8-bit RGBA, a gradient with a soft-edged disc so that the
# resampling has real work; the rows repeat in 64 kinds, so zlib level 1
# packs it into a few MiB in seconds.
python3 - "$work/big.png" <<'PY'
import struct, sys, zlib
size = 16384
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
rows = []
for k in range(64):
    y = k * size // 64
    row = bytearray([0])
    for x in range(0, size, 64):
        d = ((x - size // 2) ** 2 + (y - size // 2) ** 2) ** 0.5
        a = 255 if d < size * 0.4 else max(0, 255 - int(d - size * 0.4) // 16)
        row += bytes((x * 255 // size, y * 255 // size, 128, a)) * 64
    rows.append(bytes(row))
z = zlib.compressobj(1)
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
    data = bytearray()
    for y in range(size):
        data += z.compress(rows[y * 64 // size])
        if len(data) > 1 << 22:
            out.write(chunk(b"IDAT", bytes(data)))
            data.clear()
    data += z.flush()
    out.write(chunk(b"IDAT", bytes(data)))
    out.write(chunk(b"IEND", b""))
PY

# Whole files: each PNG decodes to its last row, each ICO and ICNS has the
# size its own header gives.
whole_files() {
  python3 - "$1" <<'PY'
import os, struct, sys, zlib
bad = []
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        path = os.path.join(folder, name)
        data = open(path, "rb").read()
        try:
            if name.endswith(".png"):
                assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[-8:-4] == b"IEND"
                pos, idat = 8, b""
                while pos < len(data):
                    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
                    if kind == b"IDAT": idat += data[pos + 8:pos + 8 + length]
                    pos += 12 + length
                w, h = struct.unpack(">II", data[16:24])
                assert len(zlib.decompress(idat)) > 0 and w > 0 and h > 0
            elif name.endswith(".icns"):
                assert data[:4] == b"icns" and struct.unpack(">I", data[4:8])[0] == len(data)
            elif name.endswith(".ico"):
                count = struct.unpack("<H", data[4:6])[0]
                for i in range(count):
                    size, offset = struct.unpack("<II", data[6 + 16 * i + 8:6 + 16 * i + 16])
                    assert offset + size <= len(data)
        except Exception:
            bad.append(path)
print("\n".join(bad))
PY
}

failures=0
# job NAME ARGS...: runs the i686 velmora-cli in the address space; checks
# the status, the message and the files.
job() {
  local name=$1
  shift
  rm -rf "$work/out"
  mkdir "$work/out"
  local status=0
  (cd "$work" && /usr/bin/time -f '%M %e' -o "$work/time" "${runner[@]}" "$cli" "$@" >"$work/stdout" 2>"$work/stderr") ||
    status=$?
  local peak seconds
  read -r peak seconds < <(tail -n 1 "$work/time") || true
  local problem="" partial
  case $status in
    0) ;;
    # A message of the program's own, not a C++ library's class name.
    1) grep -q . "$work/stderr" && ! grep -q 'std::' "$work/stderr" || problem+=" exit 1 without a clear message;" ;;
    *) problem+=" exit status $status (a crash or an abort);" ;;
  esac
  partial=$(whole_files "$work/out")
  [ -z "$partial" ] || problem+=" partial files: $(echo "$partial" | sed "s|$work/out/||" | tr '\n' ' ');"
  local message
  message=$(tail -n 1 "$work/stderr")
  printf '%-8s %s: exit %s, %s s, peak %s MiB, %s files%s\n' "$([ -z "$problem" ] && echo ok || echo FAILED)" \
    "$name" "$status" "$seconds" "$((${peak:-0} / 1024))" "$(find "$work/out" -type f | wc -l)" \
    "$([ "$status" = 1 ] && echo ": $message")"
  if [ -n "$problem" ]; then
    echo "  $name:$problem" >&2
    sed 's/^/  | /' "$work/stderr" | tail -n 5 >&2
    failures=$((failures + 1))
  fi
}

for reserve in "${reserves[@]}"; do
  runner=(qemu-i386)
  [ "$reserve" = 0 ] || runner+=(-R "$reserve")
  echo "address space: ${runner[*]}"
  job "16384 x 16384 RGBA, preset osx" --quiet --preset osx --out out big.png
  job "16384 x 16384 RGBA, every package" --quiet --filter lanczos \
    --ico out/app.ico --icns out/app.icns --android out/android --ios out/ios big.png
done

[ "$failures" -eq 0 ] || { echo "address_space: $failures jobs crashed or left partial files" >&2; exit 1; }
