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
# Now and then a Wine process loses its wineserver connection ("wine client
# error: ... Connection reset by peer") and exits 1: that run says nothing of
# the program and is made once more.
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
for try in 1 2; do
  wine "$@" 2>"$err" | tr -d '\r'
  rc="${PIPESTATUS[0]}"
  cat "$err" >&2
  [ "$rc" != 0 ] && grep -q '^wine client error' "$err" || break
  echo "wine-run: the Wine process lost its wineserver connection; running it again" >&2
done
exit "$rc"
