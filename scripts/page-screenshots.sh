#!/usr/bin/env bash
# Screenshots of every page of the main window, light and dark at 96 DPI and
# the templates page at 144 DPI, into docs/screenshots/pages/ (PNG).
# Builds what it needs; runs on a virtual display large enough for 144 DPI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target gui_driver quillmar-revuzeverar quillmar-wine-uia >/dev/null

n=120
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
export QUILLMAR_DISPLAY=":$n"
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
wine_env_up
trap 'wine_env_down; kill $xvfb 2>/dev/null || true' EXIT

out="$PWD/docs/screenshots/pages"
raw="$QUILLMAR_WINE_ROOT/shots"
mkdir -p "$out" "$raw"
for script in tests/gui/shots/*.txt; do
  wine build/windows/bin/gui_driver.exe "Z:$PWD/$script" "Z:$raw" | tr -d '\r'
done
for bmp in "$raw"/*.bmp; do
  convert "$bmp" "$out/$(basename "${bmp%.bmp}").png"
done
echo "page screenshots in $out"
