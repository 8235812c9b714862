#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own:
#   install with /S: files, shortcut, every uninstall value, nothing under HKLM
#   or Program Files; the installed program's first start shows its window and
#   the tray balloon once; an install over the running program ends it cleanly,
#   keeps the library and settings byte for byte, moves "start with Windows" to
#   the installed exe and starts it again in the background without a second
#   balloon; the quiet uninstall string removes files, shortcut, entry and the
#   running program, and keeps the data folder.
# Usage: installer_wine_test.sh PROGRAM.exe CONTROLLER.exe UIA-STAND-IN.dll [ARTIFACTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$(realpath "$1")"
ctl="$(realpath "$2")"
uia="$(realpath "$3")"
artifacts="${4:-$root/build/artifacts}"
mkdir -p "$artifacts"
tmp="$(mktemp -d)"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- the package of this program, twice: the same installer bytes
export SOURCE_DATE_EPOCH=1700000000
for run in a b; do
  bash "$root/scripts/package.sh" --exe "$program" --out "$tmp/$run" >"$tmp/$run.log" 2>&1 ||
    { cat "$tmp/$run.log"; echo "FAIL: package"; exit 1; }
done
setup="$(ls "$tmp"/a/Quillmar-*-setup.exe)"
cmp -s "$setup" "$tmp/b/$(basename "$setup")" || fail "two package runs give different installers"
version="$(sed -n 's/^project(Quillmar VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
python3 -c 'import sys, zipfile; open(sys.argv[2], "wb").write(zipfile.ZipFile(sys.argv[1]).read("quillmar-revuzeverar.exe"))' \
  "$tmp"/a/Quillmar-*-win64.zip "$tmp/shipped.exe"

# ---- a fresh prefix on a display of its own: keys and window searches meet
# no other test's windows
saved_prefix="${WINEPREFIX:-}" saved_root="${QUILLMAR_WINE_ROOT:-}"
# shellcheck source=../../scripts/wine-env.sh
. "$root/scripts/wine-env.sh"
unset QUILLMAR_WINE_ROOT QUILLMAR_DISPLAY DISPLAY
wine_env_up "$tmp/wine" >/dev/null 2>&1
# Without UI Automation the program shows a notice box, and a program with a
# box open is not ended by the installer.
# shellcheck source=../../wine_support/wine-uia.sh
. "$root/wine_support/wine-uia.sh"
wine_uia_register "$uia"
finish() {
  wine_env_down
  export WINEPREFIX="$saved_prefix" QUILLMAR_WINE_ROOT="$saved_root"
  rm -rf "$tmp"
}
trap finish EXIT
user="$(id -un)"
local_dir="$WINEPREFIX/drive_c/users/$user/AppData/Local"
install_dir="$local_dir/Programs/Quillmar"
install_win="C:\\users\\$user\\AppData\\Local\\Programs\\Quillmar"
data_dir="$local_dir/QuillmarRevuzeverarBeta"
shortcut="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmar.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

ctl() { wine "$ctl" "$@" 2>/dev/null | tr -d '\r'; }
running_pid() { ctl pid-of QuillmarRevuzeverarWindows || true; }
# wait_for SECONDS COMMAND...: true once COMMAND succeeds.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.3
  done
}
has_pid() { [ -n "$(running_pid)" ]; }
no_pid() { [ -z "$(running_pid)" ]; }
# The explorer's balloon is a visible tooltip window; nothing else shows one here.
balloon_shown() { ctl windows | grep -q ' tooltips_class32|'; }
# A key's values as "name=type:data" lines, read from reg's UTF-16 export.
reg_values() {
  rm -f "$tmp/export.reg"
  wine reg export "$1" 'Z:'"$(echo "$tmp/export.reg" | tr / '\\')" /y >/dev/null 2>&1 || return 1
  python3 - "$tmp/export.reg" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
for line in text.splitlines():
    m = re.match(r'^"([^"]+)"=(.*)$', line)
    if not m:
        continue
    name, value = m.groups()
    if value.startswith('"'):
        value = "sz:" + value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    print(f"{name}={value}")
PY
}
hklm_mentions() {
  rm -f "$tmp/hklm.reg"
  wine reg export 'HKLM\Software' 'Z:'"$(echo "$tmp/hklm.reg" | tr / '\\')" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$tmp/hklm.reg" | grep -ci quillmar || true
}

# ---- silent install
hklm_before="$(hklm_mentions)"  # the stand-in's registration
wine "$setup" /S || fail "silent install: exit code $?"
for f in quillmar-revuzeverar.exe HUONG-DAN.txt DOC-TRUOC.txt uninstall.exe; do
  [ -f "$install_dir/$f" ] || fail "not installed: $f"
done
cmp -s "$install_dir/quillmar-revuzeverar.exe" "$tmp/shipped.exe" || fail "installed exe is not the shipped one"
cmp -s "$install_dir/HUONG-DAN.txt" "$root/docs/HUONG-DAN.txt" || fail "installed guide differs"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
reg_values "$uninstall_key" >"$tmp/entry" || fail "no uninstall entry"
size_kb=$(( ($(cat "$install_dir"/{quillmar-revuzeverar.exe,HUONG-DAN.txt,DOC-TRUOC.txt} | wc -c) + 1023) / 1024 ))
author="$(sed -n 's/^set(QUILLMAR_AUTHOR "\([^"]*\)".*/\1/p' "$root/CMakeLists.txt")"
while IFS= read -r expected; do
  grep -qxF "$expected" "$tmp/entry" || fail "uninstall entry lacks $expected"
done <<EOF
DisplayName=sz:Quillmar Revuzeverar
DisplayVersion=sz:$version
Publisher=sz:$author
DisplayIcon=sz:$install_win\\quillmar-revuzeverar.exe,0
InstallLocation=sz:$install_win
UninstallString=sz:"$install_win\\uninstall.exe"
QuietUninstallString=sz:"$install_win\\uninstall.exe" /S
EstimatedSize=dword:$(printf '%08x' "$size_kb")
NoModify=dword:00000001
NoRepair=dword:00000001
EOF
[ "$(hklm_mentions)" = "$hklm_before" ] || fail "the installer wrote under HKLM"
! find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/Program Files (x86)" -iname '*quillmar*' |
  grep -q . || fail "the installer wrote under Program Files"
[ ! -e "$data_dir" ] || fail "the installer made the data folder"

# ---- first start of the installed program, with a library
mkdir -p "$data_dir"
cp "$root/tests/data/library/valid-windows.json" "$data_dir/library.json"
wine "$install_win\\quillmar-revuzeverar.exe" >/dev/null 2>&1 &
first=$!
wait_for 20 has_pid || fail "the installed program did not start"
wait_for 10 balloon_shown || fail "first start: no tray balloon"
ctl windows | grep -q ' QuillmarRevuzeverarWindows|' || fail "first start: main window not shown"
import -window root "$artifacts/installer-first-start.png" 2>/dev/null || true
marked_seen() { iconv -f UTF-16 -t UTF-8 "$data_dir/settings.ini" 2>/dev/null | grep -q '^Shown=1'; }
wait_for 5 marked_seen || fail "first start: balloon not marked seen"
# The mode switched by hotkey shows briefly beside the caret or in the corner.
# A key that reached no hook yet (just after the start) leaves the mode
# button at "Vi" and is pressed again.
indicator_shown() { ctl rect-class QuillmarModeIndicator >/dev/null; }
indicator_hidden() { ! indicator_shown; }
mode_is() { ctl texts 'Quillmar Revuzeverar' | grep -qx "Button|$1"; }
mode_en() { mode_is En; }
switched=0
for _ in 1 2 3 4 5; do
  main_x="$(xdotool search --name 'Quillmar Revuzeverar' 2>/dev/null | head -1)"
  [ -n "$main_x" ] && xdotool windowfocus --sync "$main_x" 2>/dev/null || true
  xdotool key ctrl+alt+0
  if wait_for 2 mode_en; then
    switched=1
    break
  fi
done
if [ "$switched" = 1 ]; then
  wait_for 3 indicator_shown || fail "no Vi/En indicator after Ctrl+Alt+0"
  import -window root "$artifacts/mode-indicator.png" 2>/dev/null || true
  wait_for 5 indicator_hidden || fail "the Vi/En indicator stays"
  xdotool key ctrl+alt+0
else
  fail "Ctrl+Alt+0 did not switch the mode"
fi
# Start with Windows was set up from a copy elsewhere: the update moves it.
wine reg add "$run_key" /v QuillmarRevuzeverar /d '"C:\portable\quillmar-revuzeverar.exe" --background' /f >/dev/null 2>&1
sha256sum "$data_dir/library.json" "$data_dir/settings.ini" >"$tmp/data.sum"
old_pid="$(running_pid)"

# ---- install over the running program
wine "$setup" /S || fail "install over the running program: exit code $?"
first_ended() { ! kill -0 "$first" 2>/dev/null; }
if wait_for 30 first_ended; then
  wait "$first" || fail "the running program did not end cleanly (exit code $?)"
else
  fail "the running program was not ended"
  ctl windows
fi
wait_for 20 has_pid || fail "the program was not started again"
[ "$(running_pid)" != "$old_pid" ] || fail "the old program still runs"
sleep 2
sha256sum -c --quiet "$tmp/data.sum" || fail "library or settings changed by the update"
cmp -s "$data_dir/library.json" "$root/tests/data/library/valid-windows.json" || fail "library not the same bytes"
! ctl windows | grep -q ' QuillmarRevuzeverarWindows|' || fail "restarted program is not in the background"
! balloon_shown || fail "the balloon came again"
reg_values "$run_key" | grep -qxF "QuillmarRevuzeverar=sz:\"$install_win\\quillmar-revuzeverar.exe\" --background" ||
  fail "start with Windows does not point at the installed exe"
import -window root "$artifacts/installer-after-update.png" 2>/dev/null || true

# ---- uninstall with the quiet uninstall string (the uninstaller runs from a copy)
quiet="$(sed -n 's/^QuietUninstallString=sz://p' "$tmp/entry")"
quiet_exe="${quiet#\"}" && quiet_exe="${quiet_exe%%\"*}"
read -r -a quiet_args <<<"${quiet#\"$quiet_exe\"}"
wine "$quiet_exe" "${quiet_args[@]}" || fail "quiet uninstall: exit code $?"
gone() { [ ! -e "$install_dir" ] && no_pid; }
wait_for 30 gone || fail "uninstall left $(ls "$install_dir" 2>/dev/null | tr '\n' ' ')or the program running"
[ ! -e "$shortcut" ] || fail "uninstall left the shortcut"
! reg_values "$uninstall_key" >/dev/null 2>&1 || fail "uninstall left the entry"
! reg_values "$run_key" | grep -q '^QuillmarRevuzeverar=' || fail "uninstall left the start entry"
sha256sum -c --quiet "$tmp/data.sum" || fail "uninstall changed the data folder"
[ "$(hklm_mentions)" = "$hklm_before" ] || fail "HKLM mentions Quillmar after uninstall"

if [ "$failures" -gt 0 ]; then
  echo "installer test: $failures failure(s)"
  exit 1
fi
echo "installer test: all checks passed"
