# shellcheck shell=bash
# A fresh, private Wine prefix for running the Windows programs; sourced by
# the Windows tests:
#
#   source scripts/wine-env.sh          # makes the prefix (about 10 s)
#   "$WINE" "$VELMORA_WIN_BIN/velmora-cli.exe" --help
#   wine_env_cleanup                    # also runs by itself when the shell exits
#
# It exports:
#   WINEPREFIX        the prefix, in a new temporary folder
#   WINE              the loader to run a program with (wine, or wine64)
#   WINESERVER        the matching wineserver
#   VELMORA_WIN_ARCH  i686 when this machine runs 32-bit Windows programs,
#                     else x86_64: which build the tests should run
#   DISPLAY           when it was not set: a private Xvfb server (1280x1024,
#                     24 bits) started here, for programs that make windows
#   WINEDEBUG=-all, WINEDLLOVERRIDES (no .NET or HTML engine installers)
# and defines wine_env_cleanup, which stops the prefix's wineserver and
# removes the prefix, leaving nothing behind. It is set as the EXIT trap
# unless VELMORA_WINE_KEEP_TRAP=1 (then the caller calls it itself).
#
# VELMORA_WINE_ARCH=x86_64 or i686, set before sourcing, names the build the
# caller runs (wine64 or wine), in place of the probe below.
#
# In the prefix "宋体", SimSun and NSimSun are substituted by WenQuanYi Micro
# Hei (Debian's fonts-wqy-microhei), so Chinese text renders as it would
# with the Windows font. Wine draws the windows' frames itself (there is no
# window manager on a test display), and Wine's own fonts (Debian's
# fonts-wine), among them Marlett for the caption buttons, are copied in,
# as this Wine does not always find them by itself: screenshots then show
# the caption as a user sees it.

# shellcheck source=../tests/support/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/lib.sh"

_wine_env_fail() { echo "wine-env.sh: $*" >&2; return 1; }

_wine_env_find() {
  local name
  for name in "$@"; do
    if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; return 0; fi
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
  done
  return 1
}

wine_env_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "${WINESERVER:-wineserver}" -k >/dev/null 2>&1 || true
    "${WINESERVER:-wineserver}" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  [ -n "${_WINE_ENV_TEMP:-}" ] && rm -rf "$_WINE_ENV_TEMP"
  if [ -n "${_WINE_ENV_XVFB:-}" ]; then
    stop_xvfb
    _WINE_ENV_XVFB=""
  fi
  return 0
}

_wine_env_start() {
  local wine64 wine32 server64 server32
  wine64=$(_wine_env_find wine64) || _wine_env_fail "wine64 is not installed" || return 1
  server64=$(_wine_env_find wineserver64 wineserver) || _wine_env_fail "wineserver is not installed" || return 1
  wine32=$(_wine_env_find wine) || wine32=""
  server32=$(_wine_env_find wineserver32 wineserver) || server32=""

  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine.XXXXXX")
  export WINEPREFIX
  export WINE=$wine64 WINESERVER=$server64
  [ "${VELMORA_WINE_KEEP_TRAP:-0}" = 1 ] || trap wine_env_cleanup EXIT

  # Windows need a display; without one, a private Xvfb server.
  if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    start_xvfb 1280x1024x24 || _wine_env_fail "Xvfb did not start" || return 1
    _WINE_ENV_XVFB=1
  fi

  _WINE_ENV_TEMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine-files.XXXXXX")
  "$WINE" wineboot -i >"$_WINE_ENV_TEMP/wineboot.log" 2>&1 ||
    _wine_env_fail "wineboot failed: $(tail -n 5 "$_WINE_ENV_TEMP/wineboot.log")" || return 1
  "$WINESERVER" -w

  # Font substitutes: for what a program asks by name (FontSubstitutes) and
  # for the name itself (Wine's Replacements); frames drawn by Wine. A .reg
  # file is UTF-16LE text.
  local reg=$_WINE_ENV_TEMP/settings.reg
  {
    printf '\xff\xfe'
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
      '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' '"NSimSun"="WenQuanYi Micro Hei"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
      '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' '"NSimSun"="WenQuanYi Micro Hei"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' |
      iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  "$WINE" regedit /S "$(winepath_w "$reg")" >/dev/null 2>&1 || _wine_env_fail "regedit failed" || return 1
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  "$WINESERVER" -w

  # 32-bit programs run only where the kernel executes 32-bit code and
  # Wine's 32-bit half is installed: try a tiny one.
  case ${VELMORA_WINE_ARCH:-} in
    "" | x86_64) VELMORA_WIN_ARCH=x86_64 ;;
    i686)
      [ -n "$wine32" ] || _wine_env_fail "Wine's 32-bit loader is not installed" || return 1
      VELMORA_WIN_ARCH=i686
      export WINE=$wine32
      [ -n "$server32" ] && export WINESERVER=$server32 ;;
    *) _wine_env_fail "VELMORA_WINE_ARCH must be x86_64 or i686" || return 1 ;;
  esac
  if [ -z "${VELMORA_WINE_ARCH:-}" ] && [ -n "$wine32" ] && command -v i686-w64-mingw32-gcc >/dev/null 2>&1; then
    printf 'int main(void) { return 0; }\n' >"$_WINE_ENV_TEMP/probe.c"
    if i686-w64-mingw32-gcc -o "$_WINE_ENV_TEMP/probe.exe" "$_WINE_ENV_TEMP/probe.c" 2>/dev/null &&
       timeout 60 env WINEARCH= "$wine32" "$_WINE_ENV_TEMP/probe.exe" >/dev/null 2>&1; then
      VELMORA_WIN_ARCH=i686
      export WINE=$wine32
      [ -n "$server32" ] && export WINESERVER=$server32
    fi
  fi
  export VELMORA_WIN_ARCH
  echo "wine-env.sh: prefix $WINEPREFIX, running the $VELMORA_WIN_ARCH build with $WINE" >&2
}

_wine_env_start
