#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine: on the user's X display
# when there is one, else on a virtual display (screenshots: see README).
# Arguments go to the program, e.g. --background.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target quillmar-revuzeverar >/dev/null

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
root="$PWD/build/wine-run"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QUILLMAR_DISPLAY="$DISPLAY"
fi
wine_env_up "$root" >/dev/null 2>&1
echo "Quillmar runs under Wine on display $DISPLAY (prefix $WINEPREFIX); Ctrl+C or the tray menu ends it." >&2
trap 'wineserver -k >/dev/null 2>&1 || true; [ -f "$root/xvfb.pid" ] && kill "$(cat "$root/xvfb.pid")" 2>/dev/null; rm -f "$root/xvfb.pid" "$root/ready"' EXIT
wine build/windows/bin/quillmar-revuzeverar.exe "$@"
