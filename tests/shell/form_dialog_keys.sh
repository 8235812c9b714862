#!/usr/bin/env bash
# Drives the form dialog with real keys (xdotool on Wine's X display) and
# checks what runFormDialog returned. Usage: form_dialog_keys.sh probe.exe artifact-dir
# Leaves a screenshot of a dialog with Vietnamese labels in artifact-dir.
set -uo pipefail
probe="$1"
artifacts="$2"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$artifacts"

# Use the environment of scripts/test.sh, or bring up the persistent one of wine-run.sh.
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "${QUILLMAR_WINE_ROOT:-/nonexistent}/ready" ]; then
  bash "$repo/scripts/wine-run.sh" cmd /c exit >/dev/null 2>&1
  root="$repo/build/wine"
  export QUILLMAR_WINE_ROOT="$root" WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY="$(cat "$root/display")"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# run_case name scenario expected-output keys...
# keys: "type:TEXT", "key:KEYSYM", "shot:FILE"
run_case() {
  local name="$1" scenario="$2" expected="$3"
  shift 3
  local out="$work/$name.txt"
  wine "$probe" "$scenario" "Z:${out//\//\\}" &
  local pid=$!
  local win
  win="$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name 'Điền thông tin mẫu' | head -1)"
  if [ -z "$win" ]; then
    echo "FAIL $name: the dialog did not appear"
    kill "$pid" 2>/dev/null
    failures=$((failures + 1))
    return
  fi
  xdotool windowfocus --sync "$win"
  sleep 0.3
  for step in "$@"; do
    case "$step" in
      type:*) xdotool type --delay 40 "${step#type:}" ;;
      key:*) xdotool key --delay 60 "${step#key:}" ;;
      shot:*) sleep 0.3; import -window root "$artifacts/${step#shot:}" ;;
    esac
  done
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $name: the dialog is still open"
    kill "$pid" 2>/dev/null
    failures=$((failures + 1))
    return
  fi
  wait "$pid"
  local got
  got="$(cat "$out" 2>/dev/null)"
  if [ "$got" == "$(printf '%b' "$expected")" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    echo "  expected: $(printf '%b' "$expected" | tr '\n' '|')"
    echo "  got:      $(printf '%s' "$got" | tr '\n' '|')"
    failures=$((failures + 1))
  fi
}

run_case enter-confirms-single-line single 'accepted=1\nAn Binh' key:End 'type: Binh' key:Return
run_case escape-cancels single 'accepted=0\nAn' key:End type:zzz key:Escape
run_case enter-breaks-line-in-multi-line multi 'accepted=1\ndong 1\\r\\ndong 2\nX1' \
  'type:dong 1' key:Return 'type:dong 2' shot:form_dialog.png key:Tab type:X1 key:Return
run_case escape-in-multi-line-cancels multi 'accepted=0\n\n' type:abc key:Escape
run_case true-is-not-ticked check 'accepted=1\n0\ngiữ' key:Return
run_case space-ticks-the-box check 'accepted=1\n1\ngiữ' key:space key:Tab key:Return

echo "screenshot: $artifacts/form_dialog.png"
[ "$failures" -eq 0 ]
