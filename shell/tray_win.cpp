#include "shell/tray.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/owners_win.h"
#include "library/data_folder.h"
#include "quillmar/version.h"
#include "shell/foreground_rules.h"
#include "shell/main_window.h"
#include "shell/settings_texts.h"
#include "shell/team_panel.h"
#include "shell/tray_logic.h"
#include "state/shared_state.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

constexpr UINT kIconId = 1;
// The icon's identity across runs, so that the shell keeps the user's "always
// show" choice while the tip changes. The shell ties it to the program's path.
constexpr GUID kIconGuid = {
    0x4fb1c203, 0xfb90, 0x4119, {0xb9, 0x8e, 0x81, 0xb1, 0x48, 0x9c, 0x26, 0x6e}};

NOTIFYICONDATAW trayRecord{};
ScopedIcon currentIcon;
std::optional<TrayForm> shownForm;  // nothing while the shell has not taken the icon
UINT_PTR retryTimer = 0;
int retryAttempt = 0;
HWND modeButton = nullptr;  // the main window's "Vi / En" button
bool iconVietnamese = true;

// Numbering starts at 1 because TrackPopupMenu returns 0 when nothing was chosen.
enum MenuCommand : UINT { kMenuToggle = 1, kMenuOpen = 2, kMenuDataFolder = 3, kMenuExit = 4 };

void showMainWindow() {
  HWND main = mainWindow.load();
  ShowWindow(main, SW_SHOWNORMAL);
  SetForegroundWindow(main);
}

// Works on a copy, so the GUID flag set for one form does not leak into a later call with the
// other.
bool callShell(DWORD message, TrayForm form) {
  NOTIFYICONDATAW record = trayRecord;
  if (form == TrayForm::guid) {
    record.uFlags |= NIF_GUID;
    record.guidItem = kIconGuid;
  }
  return Shell_NotifyIconW(message, &record) != FALSE;
}

void stopRetry() {
  if (retryTimer) KillTimer(nullptr, retryTimer);
  retryTimer = 0;
  // The next refusal then starts again from the shortest delay.
  retryAttempt = 0;
}

void CALLBACK retryAdd(HWND, UINT, UINT_PTR, DWORD);

void showIcon() {
  // Sets all three flags anew, since refreshTrayIcon leaves NIF_MESSAGE out; an icon added without
  // it would report no clicks.
  trayRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayRecord.hIcon = currentIcon.get();
  shownForm = addTrayIconVia([](TrayForm form, TrayCall call) {
    return callShell(call == TrayCall::add ? NIM_ADD : NIM_DELETE, form);
  });
  if (shownForm) {
    stopRetry();
    return;
  }
  // At logon the taskbar may not be there yet, and it does not always send
  // "TaskbarCreated" when it comes: without this a background start stays invisible.
  if (retryTimer) KillTimer(nullptr, retryTimer);
  // With a null window the system picks the timer id, so the returned value must be kept for
  // KillTimer. The attempt is counted after use: the first wait is 1 s, the next 2 s.
  retryTimer = SetTimer(nullptr, 0, trayRetryDelayMs(retryAttempt++), retryAdd);
}

void CALLBACK retryAdd(HWND, UINT, UINT_PTR, DWORD) {
  // A Windows timer repeats until killed. It is stopped first, so that showIcon alone decides
  // whether another wait follows and how long it is.
  KillTimer(nullptr, retryTimer);
  retryTimer = 0;
  showIcon();
}

}  // namespace

ScopedIcon makeModeIcon(bool vietnamese, int size, bool byRule) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  header.bV5Height = -size;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  ScopedWindowDc screen(nullptr);
  ScopedMemoryDc dc(screen.get());
  void* bits = nullptr;
  ScopedBitmap color(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0));
  // All-zero mask: the colour bitmap's alpha decides. Mask rows are padded to 16 bits.
  const std::vector<BYTE> zeros(static_cast<size_t>((size + 15) / 16 * 2 * size), 0);
  // At size 20 a mask row takes 35 / 16 = 2 words, or 4 bytes, so zeros holds 80 bytes.
  ScopedBitmap mask(CreateBitmap(size, size, 1, 1, zeros.data()));
  if (!dc.get() || !color || !bits || !mask) return {};
  {
    ScopedSelect bitmap(dc.get(), color.get());
    RECT square{0, 0, size, size};
    ScopedBrush background(CreateSolidBrush(RGB(42, 37, 57)));
    FillRect(dc.get(), &square, background.get());
    // The negative height asks for that character height, without the font's internal leading. The
    // font is declared before its selection, so it is destroyed after it.
    ScopedFont font(CreateFontW(-modeIconFontHeight(size), 0, 0, 0, 600, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
    ScopedSelect text(dc.get(), font.get());
    SetTextColor(dc.get(), RGB(245, 242, 255));
    SetBkMode(dc.get(), TRANSPARENT);
    DrawTextW(dc.get(), vietnamese ? L"Vi" : L"En", -1, &square,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (byRule) {
      // Rounds an eighth of the size up, so the bar never vanishes: 2 pixels at 16, 3 at 20, 4 at
      // 32.
      RECT bar{0, size - (size + 7) / 8, size, size};
      ScopedBrush amber(CreateSolidBrush(RGB(255, 183, 77)));
      FillRect(dc.get(), &bar, amber.get());
    }
    // GDI may batch its drawing; it has to be finished before the loop below touches the pixels
    // directly.
    GdiFlush();
  }
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) pixels[i] |= 0xFF000000u;  // GDI leaves alpha 0
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = color.get();
  // CreateIconIndirect copies both bitmaps, so the scoped ones can be freed on return.
  return ScopedIcon(CreateIconIndirect(&info));
}

int trayIconSize() {
  // The notification area shows small icons; drawing at that size keeps the
  // text sharp instead of letting the shell shrink a 32-pixel one.
  using MetricsForDpi = int(WINAPI*)(int, UINT);
  // Looked up once at run time, because older Windows versions lack this export and linking to it
  // would stop the program from loading there.
  static const auto forDpi = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  const int size =
      forDpi ? forDpi(SM_CXSMICON, static_cast<UINT>(systemDpi())) : GetSystemMetrics(SM_CXSMICON);
  return size > 0 ? size : 16;
}

void addTrayIcon(HWND main, bool startUp) {
  trayRecord.cbSize = sizeof(trayRecord);
  trayRecord.hWnd = main;
  trayRecord.uID = kIconId;
  trayRecord.uCallbackMessage = msgTrayCallback;
  if (startUp) {
    iconVietnamese = vietnameseMode.load() != 0;
    currentIcon = makeModeIcon(iconVietnamese, trayIconSize());
    wcscpy_s(trayRecord.szTip, L"Quillmar Revuzeverar Beta");
  }
  showIcon();
}

void setModeButton(HWND button) { modeButton = button; }

void refreshTrayIcon() {
  const bool vietnamese = vietnameseMode.load() != 0;
  iconVietnamese = vietnamese;
  const std::u16string ruledBy = ruleDecidingMode();
  ScopedIcon icon = makeModeIcon(vietnamese, trayIconSize(), !ruledBy.empty());
  trayRecord.uFlags = NIF_ICON | NIF_TIP;
  trayRecord.hIcon = icon.get();
  std::u16string tip = trayTip(kVersionU16, vietnamese, currentHookSettings().vni);
  if (!ruledBy.empty()) tip = tipWithRule(tip, ruledBy);
  if (const std::u16string team = teamTipLine(); !team.empty()) tip += u"\n" + team;
  wcsncpy_s(trayRecord.szTip, reinterpret_cast<const wchar_t*>(tip.c_str()), _TRUNCATE);
  if (shownForm) callShell(NIM_MODIFY, *shownForm);
  currentIcon = std::move(icon);  // the shell has its own copy: the old one can go
  if (modeButton) SetWindowTextW(modeButton, vietnamese ? L"Vi" : L"En");
}

bool trayShowsVietnamese() { return iconVietnamese; }

bool showTrayBalloon(const wchar_t* title, const wchar_t* text) {
  if (!shownForm) return false;
  NOTIFYICONDATAW record = trayRecord;
  record.uFlags = NIF_INFO;
  record.dwInfoFlags = NIIF_INFO;
  wcsncpy_s(record.szInfoTitle, title, _TRUNCATE);
  wcsncpy_s(record.szInfo, text, _TRUNCATE);
  if (*shownForm == TrayForm::guid) {
    record.uFlags |= NIF_GUID;
    record.guidItem = kIconGuid;
  }
  return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

void removeTrayIcon() {
  // Must come first: a timer left running would add the icon again after its removal.
  stopRetry();
  if (shownForm) callShell(NIM_DELETE, *shownForm);
  shownForm.reset();
  currentIcon.reset();
}

void toggleModeFromUi() {
  // Flips 1 and 0 in one atomic step, so a change made by another thread in between is not
  // overwritten.
  vietnameseMode.fetch_xor(1);
  focusGeneration.fetch_add(1);
  refreshTrayIcon();
}

void showTrayMenu() {
  focusGeneration.fetch_add(1);
  HWND main = mainWindow.load();
  UINT chosen = 0;
  {
    ScopedMenu menu;
    AppendMenuW(menu.get(), MF_STRING, kMenuToggle,
                vietnameseMode.load() ? L"Chuyển sang tiếng Anh\tCtrl+Alt+0"
                                      : L"Chuyển sang tiếng Việt\tCtrl+Alt+0");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    // "&&" shows one "&": a single one would underline the next letter instead.
    AppendMenuW(menu.get(), MF_STRING, kMenuOpen, L"Cài đặt && mẫu trả lời…");
    AppendMenuW(menu.get(), MF_STRING, kMenuDataFolder, L"Mở thư mục dữ liệu");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, kMenuExit, L"Thoát…");
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground, the menu would stay open when the user clicks elsewhere.
    SetForegroundWindow(main);
    // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND, so the action runs
    // below, once the menu's scope has ended.
    chosen = static_cast<UINT>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, main, nullptr));
  }
  // The empty message completes the switch to this window; without it the next menu could close as
  // soon as it opens.
  PostMessageW(main, WM_NULL, 0, 0);
  switch (chosen) {
    case kMenuToggle:
      toggleModeFromUi();
      break;
    case kMenuOpen:
      showMainWindow();
      break;
    case kMenuDataFolder:
      openDataFolder();
      break;
    case kMenuExit:
      // The page is asked before the user is: if it refuses, no question appears and the program
      // keeps running. In the question itself, Enter means No.
      if (!pageLeaveCheck()) break;
      if (askUser(L"Thoát Quillmar? Bộ gõ và gõ tắt sẽ ngừng hoạt động.", L"Thoát Quillmar",
                  MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
        DestroyWindow(main);
      }
      break;
    default:
      break;
  }
}

// A notice that leaves the foreground where the user types: a balloon of
// the tray icon, or the status line while the icon is not shown.
void showQuietNotice(std::wstring_view text) {
  NOTIFYICONDATAW record = trayRecord;
  record.uFlags = NIF_INFO;
  record.dwInfoFlags = NIIF_INFO;
  wcsncpy_s(record.szInfoTitle, L"Quillmar", _TRUNCATE);
  const std::wstring owned(text);
  wcsncpy_s(record.szInfo, owned.c_str(), _TRUNCATE);
  if (shownForm == TrayForm::guid) {
    record.uFlags |= NIF_GUID;
    record.guidItem = kIconGuid;
  }
  if (shownForm && Shell_NotifyIconW(NIM_MODIFY, &record)) return;
  auto status = std::make_unique<std::wstring>(owned);
  postPayload(mainWindow.load(), 0, msgStatus, status);
}

}  // namespace quillmar
