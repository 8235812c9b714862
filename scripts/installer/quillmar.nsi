; The per-user installer, made by scripts/package.sh with makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.6.0 -DSTAGE=<folder with the shipped files>
;            -DOUTFILE=<setup.exe> -DSIZE_KB=<installed size> -DAUTHOR=<publisher> quillmar.nsi
; It installs for the current user only: %LOCALAPPDATA%\Programs\Quillmar, a
; Start-menu shortcut and the uninstall entry under HKCU. It never writes HKLM
; and never touches the data folder (%LOCALAPPDATA%\QuillmarRevuzeverarBeta),
; except that the uninstaller removes it when the user says so.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
; The same files give the same installer: no file times are stored.
SetDateSave off
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh

!define APP_NAME "Quillmar Revuzeverar"
!define EXE "quillmar-revuzeverar.exe"
!define WINDOW_CLASS "QuillmarRevuzeverarWindows"
; The program's own exit request (shell/main_window.h, msgExitRequest):
; ends it as its tray menu's "Thoát" does, so that everything is saved.
!define EXIT_MESSAGE 0x8020
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "QuillmarRevuzeverar"
!define DATA_FOLDER "$LOCALAPPDATA\QuillmarRevuzeverarBeta"

Name "${APP_NAME}"
Caption "Cài đặt ${APP_NAME} ${VERSION}"
UninstallCaption "Gỡ bỏ ${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillmar"
BrandingText "${APP_NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Cài đặt ${APP_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${AUTHOR}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${AUTHOR}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Cài đặt ${APP_NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Quillmar là bộ gõ tiếng Việt kèm mẫu trả lời và QR chuyển khoản.$\r$\n$\r$\nQuillmar được cài cho riêng tài khoản này vào:$\r$\n$INSTDIR$\r$\n$\r$\nKhông cần quyền quản trị. Nếu Quillmar đang chạy, nó sẽ tự thoát (mẫu và cài đặt được giữ nguyên) và chạy lại sau khi cập nhật.$\r$\n$\r$\n$_CLICK"
!define MUI_FINISHPAGE_TITLE "Đã cài đặt xong ${APP_NAME}"
!define MUI_FINISHPAGE_TEXT "Quillmar chạy trong khay hệ thống (góc phải thanh tác vụ, có thể nằm dưới dấu ^). Bấm Ctrl + Alt + 0 để chuyển Vi / En.$\r$\n$\r$\nMở lại Quillmar từ menu Start."
; An update started the program again already: no second copy to offer.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Chạy Quillmar ngay"
!define MUI_FINISHPAGE_RUN_FUNCTION StartInstalled
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Vietnamese"

Var WasRunning

; Ends a running Quillmar the way its own exit does and waits for the process,
; so that the exe can be replaced. Sets $WasRunning to 1 when one was running.
!macro END_RUNNING_QUILLMAR UN
Function ${UN}EndRunningQuillmar
  StrCpy $WasRunning 0
  again:
  FindWindow $0 "${WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $WasRunning 1
  System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
  ; SYNCHRONIZE: enough to wait for the end.
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
  System::Call 'user32::PostMessageW(p r0, i ${EXIT_MESSAGE}, p 0, p 0)'
  ${If} $2 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r2, i 20000) i .r3'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${Else}
    Sleep 2000
    StrCpy $3 0
  ${EndIf}
  FindWindow $0 "${WINDOW_CLASS}"
  ${If} $3 == 0
  ${AndIf} $0 == 0
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quillmar vẫn đang chạy. Hãy lưu mẫu đang sửa, đóng các hộp thoại của Quillmar rồi bấm Thử lại." /SD IDCANCEL IDRETRY again
  Abort "Quillmar vẫn đang chạy."
FunctionEnd
!macroend
!insertmacro END_RUNNING_QUILLMAR ""
!insertmacro END_RUNNING_QUILLMAR "un."

Section "Quillmar" main
  SetShellVarContext current
  Call EndRunningQuillmar
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${STAGE}\${EXE}"
  File "${STAGE}\HUONG-DAN.txt"
  File "${STAGE}\DOC-TRUOC.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Quillmar.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 \
    SW_SHOWNORMAL "" "Bộ gõ tiếng Việt, mẫu trả lời và QR chuyển khoản"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${AUTHOR}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; "Start with Windows", when on, starts this copy from now on (also after a
  ; move from the zip to the installed copy).
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 != ""
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}" --background'
  ${EndIf}

  ; An update goes on where the user was: the program comes back in the tray.
  ${If} $WasRunning == 1
    Exec '"$INSTDIR\${EXE}" --background'
  ${EndIf}
SectionEnd

Function StartInstalled
  ${If} $WasRunning != 1
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
FunctionEnd

Function FinishShow
  ${If} $WasRunning == 1
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  Call un.EndRunningQuillmar
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\HUONG-DAN.txt"
  Delete "$INSTDIR\DOC-TRUOC.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quillmar.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; A start entry for the removed copy would start nothing.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\${EXE}" --background'
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  ; The user's templates, pictures and settings stay unless asked; a silent
  ; uninstall never removes them.
  ${If} ${FileExists} "${DATA_FOLDER}\*.*"
    MessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION "Xoá cả dữ liệu của Quillmar (mẫu trả lời, ảnh, cài đặt, danh sách đơn) trong$\r$\n${DATA_FOLDER}?$\r$\n$\r$\nChọn Không để giữ lại cho lần cài sau." /SD IDNO IDNO keep
    RMDir /r "${DATA_FOLDER}"
    keep:
  ${EndIf}
SectionEnd
