#!/usr/bin/env bash
# Regenerates the README's pictures in docs/screenshots/ from the demo
# (scripts/run.sh) on its own virtual display and in its own Wine prefix
# (build/wine-shots, fresh data each time):
#   demo.png        the desktop: main window with the demo's example templates,
#                   Notepad with composed text and a pasted example, tray
#   tray.png        the notification area with the Vi icon, three times enlarged
#   tray-menu.png   the tray menu
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=run.sh
. "$here/run.sh"
out="$demo_root/docs/screenshots"
demo_dir="$demo_root/build/wine-shots"
unset DISPLAY

demo_build
trap demo_down EXIT
demo_display_up
demo_wine_up
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/QuillmarRevuzeverarBeta"
mkdir -p "$out"
w="${demo_size%x*}"
h="${demo_size#*x}"
# shot FILE [convert options]: the whole screen, cropped or scaled as given.
shot() {
  local file="$1"
  shift
  import -window root png:- | convert png:- "$@" -strip "$file"
}

demo_start
sleep 3
# Typed into Notepad through the input method, as a user would.
xdotool mousemove $((w - 300)) 300 click 1
sleep 0.5
xdotool type --delay 80 'Xin chaof, tieengs Vieejt. '
# The demo's example delivery note, by its code.
xdotool type --delay 80 ';giao '
sleep 3
shot "$out/demo.png"

# The icon sits at the right end of the taskbar.
xdotool mousemove $((w / 2)) $((h / 2))
sleep 1
shot "$out/tray.png" -crop 120x22+$((w - 120))+$((h - 22)) +repage -sample 300%
xdotool mousemove $((w - 10)) $((h - 10)) click 3
sleep 1
# Away from the icon so its tip does not cover the menu.
xdotool mousemove $((w / 2)) $((h / 2))
sleep 1
shot "$out/tray-menu.png" -crop 360x150+$((w - 360))+$((h - 150)) +repage
xdotool key Escape

# The main window's pages, through the GUI driver (docs/screenshots/pages/).
demo_down
trap - EXIT
bash "$here/page-screenshots.sh"
cp "$out/pages/light-0-templates.png" "$out/templates-light.png"
cp "$out/pages/dark-0-templates.png" "$out/templates-dark.png"
cp "$out/pages/light-4-settings.png" "$out/settings.png"

ls -l "$out"
