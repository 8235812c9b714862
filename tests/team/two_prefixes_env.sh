# Sourced: two Wine prefixes for two PCs, A (the run's own prefix when it has
# one) and B (always new), in a temporary folder removed at exit.
#   team_prefixes_up TEMPLATE   sets work, prefix_a and prefix_b
team_prefixes_up() {
  work="$(mktemp -d "$1")"
  trap team_prefixes_down EXIT
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  prefix_a="${WINEPREFIX:-}"
  if [ -z "$prefix_a" ] || [ ! -f "$prefix_a/system.reg" ]; then
    prefix_a="$work/a"
    own_a=1
    WINEPREFIX="$prefix_a" wineboot -i >/dev/null 2>&1
  fi
  prefix_b="$work/b"
  WINEPREFIX="$prefix_b" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$prefix_b" wineserver -w || true
}

team_prefixes_down() {
  WINEPREFIX="$work/b" wineserver -k >/dev/null 2>&1 || true
  if [ -n "${own_a:-}" ]; then WINEPREFIX="$work/a" wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
