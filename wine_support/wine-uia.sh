# shellcheck shell=bash
# Sourced. Registers UI Automation for Wine (quillmar-wine-uia.dll) in the Wine
# prefix of $WINEPREFIX, for this prefix only.
#   wine_uia_register DLL

WINE_UIA_CLSID='{ff48dba4-60ef-4201-aa87-54103eef594e}' # CLSID_CUIAutomation

wine_uia_register() {
  local dll key="HKCR\\CLSID\\$WINE_UIA_CLSID\\InprocServer32"
  dll="$(winepath -w "$1")" || return 1
  wine reg add "$key" /ve /d "$dll" /f >/dev/null 2>&1 &&
    wine reg add "$key" /v ThreadingModel /d Both /f >/dev/null 2>&1
}
