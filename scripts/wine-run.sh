#!/usr/bin/env bash
# Runs a Windows program under Wine with LF line ends on the console. Used by
# ctest as the cross-compiling emulator. Without an environment from
# scripts/test.sh it brings up a persistent one in build/wine.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "${QUILLMAR_WINE_ROOT:-/nonexistent}/ready" ]; then
  # shellcheck source=wine-env.sh
  . "$here/wine-env.sh"
  root="$here/../build/wine"
  if [ -f "$root/ready" ] && [ -f "$root/display" ]; then
    export QUILLMAR_WINE_ROOT="$root" WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY="$(cat "$root/display")"
    if ! xdpyinfo >/dev/null 2>&1; then rm -f "$root/ready"; fi
  fi
  if [ ! -f "$root/ready" ]; then
    wine_env_up "$root" >/dev/null 2>&1
    echo "$DISPLAY" >"$root/display"
  fi
fi
wine "$@" | tr -d '\r'
exit "${PIPESTATUS[0]}"
