#!/usr/bin/env bash
# The demo: builds Quillmar and starts it under Wine on a desktop that looks
# like Windows (window frames, taskbar, the Vi/En icon in the notification
# area), with Notepad open beside it to type into. On the user's X display when
# there is one, else on a new virtual display whose number it prints.
# Ctrl+C, or "Thoát…" in the tray menu, ends it together with every Wine
# process of its prefix and the display it started.
# Arguments go to the program, e.g. --background.
#
# Sourced (scripts/screenshots.sh) it only defines the demo_* functions.

# Everything stays in build/wine-run between runs: the prefix with the data
# folder drive_c/users/<you>/AppData/Local/QuillmarRevuzeverarBeta.
demo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo_dir="$demo_root/build/wine-run"
demo_bin="$demo_root/build/windows/bin"
demo_size=1440x900

demo_build() {
  (
    cd "$demo_root"
    bash scripts/setup.sh >/dev/null
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target quillmar-revuzeverar quillmar-wine-uia >/dev/null
  )
}

# A new virtual display unless DISPLAY points at a working one.
demo_display_up() {
  mkdir -p "$demo_dir"
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    local screen
    screen="$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\).*/\1/p' | head -1)"
    # A smaller screen gets a smaller desktop window.
    if [ "${screen%x*}" -lt 1440 ] || [ "${screen#*x}" -lt 940 ]; then demo_size=1280x720; fi
    return 0
  fi
  # The server picks a free number itself and writes it once it accepts
  # clients: no race with other programs starting displays at the same time.
  local number="$demo_dir/display" n=""
  rm -f "$number"
  Xvfb -displayfd 3 -screen 0 "${demo_size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  echo $! >"$demo_dir/xvfb.pid"
  for _ in $(seq 200); do
    n="$(tr -dc 0-9 <"$number")"
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "run.sh: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}

# The Wine prefix made to look like Windows, with UI Automation for Wine.
demo_wine_up() {
  export QUILLMAR_DISPLAY="$DISPLAY"
  # shellcheck source=wine-env.sh
  . "$demo_root/scripts/wine-env.sh"
  wine_env_up "$demo_dir" >/dev/null 2>&1
  # Marlett draws the caption buttons. Wine does not pick up fonts-wine's copy
  # from Debian's data folder, but does from the prefix's Fonts folder. Only
  # that one: Wine's Tahoma there would win over the DejaVu Sans replacement
  # and has no Vietnamese letters.
  cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  local r='wine reg add'
  # Every program of this prefix runs in one desktop window with Explorer's
  # taskbar and notification area.
  $r 'HKCU\Software\Wine\Explorer' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
  $r 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  $r 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$demo_size" /f >/dev/null 2>&1
  # Notepad's default font, and DejaVu Sans Mono, lack letters such as ế.
  # Notepad goes right of the main window (900 wide at 96 DPI plus the frame).
  local notepad='HKCU\Software\Microsoft\Notepad' w="${demo_size%x*}" h="${demo_size#*x}"
  $r "$notepad" /v lfFaceName /d 'DejaVu Sans' /f >/dev/null 2>&1
  $r "$notepad" /v iPointSize /t REG_DWORD /d 140 /f >/dev/null 2>&1
  $r "$notepad" /v iWindowPosX /t REG_DWORD /d 920 /f >/dev/null 2>&1
  $r "$notepad" /v iWindowPosY /t REG_DWORD /d 40 /f >/dev/null 2>&1
  $r "$notepad" /v iWindowPosDX /t REG_DWORD /d $((w - 930)) /f >/dev/null 2>&1
  $r "$notepad" /v iWindowPosDY /t REG_DWORD /d $((h - 120)) /f >/dev/null 2>&1
  # "Mở hướng dẫn" opens HUONG-DAN.txt with the shell: the prefix knows
  # txtfile (Notepad) but not the .txt extension.
  $r 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
  # shellcheck source=../wine_support/wine-uia.sh
  . "$demo_root/wine_support/wine-uia.sh"
  wine_uia_register "$demo_bin/quillmar-wine-uia.dll"
}

# Starts the program (arguments passed on) and Notepad; DEMO_PID is the program.
# A demo data folder without a library gets the example templates and account
# first, so there is something to paste at once; the program itself still
# starts a new user with an empty library.
demo_start() {
  local data
  data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/QuillmarRevuzeverarBeta"
  if [ ! -e "$data/library.json" ]; then
    mkdir -p "$data"
    cp "$demo_root/scripts/demo-library.json" "$data/library.json"
  fi
  wine "$demo_bin/quillmar-revuzeverar.exe" "$@" >/dev/null 2>&1 &
  DEMO_PID=$!
  # Notepad after the program's window, so it is in front with the focus: the
  # program makes its data folder right before its window.
  for _ in $(seq 100); do [ -f "$data/settings.ini" ] && break; sleep 0.1; done
  sleep 2
  wine notepad >/dev/null 2>&1 &
}

# Ends every Wine process of the prefix and the display the demo started.
demo_down() {
  # Only the demo's own prefix: never a Wine session the user runs elsewhere.
  if [ "${WINEPREFIX:-}" = "$demo_dir/prefix" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -f "$demo_dir/xvfb.pid" ]; then
    kill "$(cat "$demo_dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$demo_dir/xvfb.pid"
  fi
  rm -f "$demo_dir/ready"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  demo_build
  trap demo_down EXIT
  trap 'exit 130' INT TERM
  demo_display_up
  demo_wine_up
  if [ -f "$demo_dir/xvfb.pid" ]; then
    echo "Quillmar runs on the virtual display $DISPLAY; a screenshot: DISPLAY=$DISPLAY import -window root shot.png" >&2
  else
    echo "Quillmar runs on display $DISPLAY." >&2
  fi
  echo "Type into Notepad; Ctrl+C here or \"Thoát…\" in the tray menu ends the demo." >&2
  demo_start "$@"
  wait "$DEMO_PID" || true
fi
