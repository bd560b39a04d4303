#!/usr/bin/env bash
# The shipped 32-bit Windows programs are PE32, Intel 80386, marked
# large-address-aware (4 GiB on 64-bit Windows, see cmake/toolchains/mingw.cmake),
# and import only DLLs that come with Windows itself: nothing of the
# compiler's (libgcc, libstdc++, libwinpthread) or of zlib is needed beside them.
#
#   bash tests/win32/check_imports.sh BINDIR
#
# Prints each program's imports; exit status 1 on any other DLL or format.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: check_imports.sh BINDIR" >&2; exit 2; }
# Windows' own DLLs (compared in upper case), and the C run time's API sets.
allowed='^(KERNEL32|USER32|GDI32|SHELL32|COMCTL32|COMDLG32|OLE32|OLEAUT32|WINDOWSCODECS|ADVAPI32|MSVCRT|MSIMG32|UXTHEME|DWMAPI|SHLWAPI|SHCORE|VERSION|UCRTBASE|API-MS-WIN-[A-Z0-9-]+)\.DLL$'
status=0
found=0
for exe in "$1"/*.exe; do
  [ -f "$exe" ] || continue
  found=$((found + 1))
  name=$(basename "$exe")
  if ! file -b "$exe" | grep -q '^PE32 executable .*Intel 80386'; then
    echo "$name: not a 32-bit Intel program: $(file -b "$exe")" >&2
    status=1
  fi
  headers=$(i686-w64-mingw32-objdump -p "$exe")
  if ! grep -q 'large address aware' <<<"$headers"; then
    echo "$name: not marked large-address-aware" >&2
    status=1
  fi
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | sort -u)
  echo "$name imports: $(echo $dlls)"
  for dll in $dlls; do
    if ! echo "$dll" | tr '[:lower:]' '[:upper:]' | grep -Eq "$allowed"; then
      echo "$name: imports $dll, which is not part of Windows" >&2
      status=1
    fi
  done
done
[ "$found" -gt 0 ] || { echo "check_imports: no .exe in $1" >&2; exit 1; }
exit $status
