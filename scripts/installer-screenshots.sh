#!/usr/bin/env bash
# Pictures of the installer and of the first start, in docs/screenshots/, from
# the built program on its own virtual display and in a fresh Wine prefix with
# Wine's desktop (frames, taskbar, notification area):
#   installer-welcome.png     the installer's first page
#   installer-finish.png      its last page
#   installer-first-start.png the installed program's first start with the tray balloon
#   installer-app-page.png    the "Ứng dụng" page of the installed copy
#   uninstall-confirm.png     the uninstaller's first page
#   uninstall-data.png        its question about the data folder
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
bin="$root/build/windows/bin"
[ -f "$bin/quillmar-revuzeverar.exe" ] || { echo "build the windows preset first" >&2; exit 1; }
tmp="$(mktemp -d)"
unset DISPLAY QUILLMAR_DISPLAY QUILLMAR_WINE_ROOT
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
wine_env_up "$tmp/wine" >/dev/null 2>&1
trap 'wine_env_down; rm -rf "$tmp"' EXIT
# shellcheck source=../wine_support/wine-uia.sh
. "$root/wine_support/wine-uia.sh"
wine_uia_register "$bin/quillmar-wine-uia.dll"
wine reg add 'HKCU\Software\Wine\Explorer' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1

bash "$root/scripts/package.sh" --exe "$bin/quillmar-revuzeverar.exe" --out "$tmp/dist" >/dev/null
setup="$(ls "$tmp"/dist/Quillmar-*-setup.exe)"
ctl() { wine "$bin/quillmar-e2e-ctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
shot() { import -window root png:- | convert png:- -strip "$out/$1"; }
# wait_title TEXT: until a visible window's title holds TEXT.
wait_title() {
  for _ in $(seq 100); do
    ctl windows | grep -qF "$1" && return 0
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  return 1
}
# A button of NSIS's Vietnamese language file, without "&" (its letters are
# written with combining marks there).
nsis_button() {
  python3 - "$1" <<'PY'
import sys
lines = open("/usr/share/nsis/Contrib/Language files/Vietnamese.nlf", encoding="utf-8").read().splitlines()
print(lines[lines.index("# ^" + sys.argv[1]) + 1].replace("&", ""))
PY
}
finish_button="$(sed -n 's/.*MUI_BUTTONTEXT_FINISH "\(.*\)".*/\1/p' \
  "/usr/share/nsis/Contrib/Language files/Vietnamese.nsh" | tr -d '&')"
mkdir -p "$out"
user="$(id -un)"

wine explorer /desktop=Default,1280x800 "$setup" >/dev/null 2>&1 &
wait_title "Cài đặt Quillmar"
sleep 1
shot installer-welcome.png
ctl click "Cài đặt Quillmar" "$(nsis_button InstallBtn)" >/dev/null || true
sleep 2
shot installer-finish.png
ctl click "Cài đặt Quillmar" "$finish_button" >/dev/null || true
wait_title "Quillmar Revuzeverar • Windows Beta"
sleep 3
shot installer-first-start.png
ctl click "Quillmar Revuzeverar • Windows Beta" "Ứng dụng…" >/dev/null || true
sleep 1
shot installer-app-page.png

wine explorer /desktop=Default,1280x800 "C:\\users\\$user\\AppData\\Local\\Programs\\Quillmar\\uninstall.exe" \
  >/dev/null 2>&1 &
wait_title "Gỡ bỏ Quillmar"
sleep 1
shot uninstall-confirm.png
ctl click "Gỡ bỏ Quillmar" "$(nsis_button UninstallBtn)" >/dev/null || true
wait_title "Gỡ bỏ Quillmar"
sleep 2
shot uninstall-data.png
ctl click "Gỡ bỏ Quillmar" "No" >/dev/null || true
sleep 2
echo "$out"
