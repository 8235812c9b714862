# Sourced: a throw-away Wine prefix and virtual X display for one test run.
#   wine_env_up [dir]   creates them (dir defaults to a new temp dir) and exports the environment
#   wine_env_down       stops Wine and the X server and removes the prefix

wine_env_up() {
  local root="${1:-$(mktemp -d /tmp/quillmar-wine.XXXXXX)}"
  mkdir -p "$root"
  export QUILLMAR_WINE_ROOT="$root"
  export WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ -z "${QUILLMAR_DISPLAY:-}" ]; then
    local n=91
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$root/xvfb.pid"
    export DISPLAY=":$n"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  else
    export DISPLAY="$QUILLMAR_DISPLAY"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w || true
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'DejaVu Sans' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Shell Dlg' /d 'DejaVu Sans' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Tahoma' /d 'DejaVu Sans' /f >/dev/null 2>&1
  fi
  # Keep the server alive between programs: starts cost ~0.1 s instead of seconds.
  wineserver -p || true
  touch "$root/ready"
}

wine_env_down() {
  [ -n "${QUILLMAR_WINE_ROOT:-}" ] || return 0
  wineserver -k >/dev/null 2>&1 || true
  if [ -f "$QUILLMAR_WINE_ROOT/xvfb.pid" ]; then
    kill "$(cat "$QUILLMAR_WINE_ROOT/xvfb.pid")" 2>/dev/null || true
  fi
  rm -rf "$QUILLMAR_WINE_ROOT"
  unset QUILLMAR_WINE_ROOT
}
