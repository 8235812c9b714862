#include "shell/tray.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "library/data_folder.h"
#include "quillmar/version.h"
#include "shell/main_window.h"
#include "shell/settings_texts.h"
#include "state/shared_state.h"
#include "ui/frame.h"

namespace quillmar {
namespace {

constexpr UINT kIconId = 1;
NOTIFYICONDATAW trayRecord{};
HICON currentIcon = nullptr;

enum MenuCommand : UINT { kMenuToggle = 1, kMenuOpen = 2, kMenuDataFolder = 3, kMenuExit = 4 };

void showMainWindow() {
  HWND main = mainWindow.load();
  ShowWindow(main, SW_SHOWNORMAL);
  SetForegroundWindow(main);
}

}  // namespace

HICON makeModeIcon(bool vietnamese) {
  constexpr int kSize = 32;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = kSize;
  header.bV5Height = -kSize;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  HICON icon = nullptr;
  if (color && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, color);
    RECT square{0, 0, kSize, kSize};
    HBRUSH background = CreateSolidBrush(RGB(42, 37, 57));
    FillRect(dc, &square, background);
    DeleteObject(background);
    HFONT font =
        CreateFontW(-22, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(245, 242, 255));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, vietnamese ? L"Vi" : L"En", -1, &square, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    GdiFlush();
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < kSize * kSize; ++i) pixels[i] |= 0xFF000000u;  // GDI leaves alpha 0
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);

    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    if (mask) {
      const std::string zeros(kSize * kSize / 8, '\0');
      SetBitmapBits(mask, static_cast<LONG>(zeros.size()), zeros.data());
      ICONINFO info{};
      info.fIcon = TRUE;
      info.hbmMask = mask;
      info.hbmColor = color;
      icon = CreateIconIndirect(&info);
      DeleteObject(mask);
    }
  }
  if (color) DeleteObject(color);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return icon;
}

void addTrayIcon(HWND main, bool startUp) {
  trayRecord.cbSize = sizeof(trayRecord);
  trayRecord.hWnd = main;
  trayRecord.uID = kIconId;
  trayRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayRecord.uCallbackMessage = msgTrayCallback;
  if (startUp) {
    if (currentIcon) DestroyIcon(currentIcon);
    currentIcon = makeModeIcon(vietnameseMode.load() != 0);
    wcscpy_s(trayRecord.szTip, L"Quillmar Revuzeverar Beta");
  }
  trayRecord.hIcon = currentIcon;
  Shell_NotifyIconW(NIM_ADD, &trayRecord);
}

void refreshTrayIcon() {
  const bool vietnamese = vietnameseMode.load() != 0;
  HICON icon = makeModeIcon(vietnamese);
  trayRecord.uFlags = NIF_ICON | NIF_TIP;
  trayRecord.hIcon = icon;
  const std::u16string tip = trayTip(kVersionU16, vietnamese, optionVni.load() != 0);
  wcsncpy_s(trayRecord.szTip, reinterpret_cast<const wchar_t*>(tip.c_str()), _TRUNCATE);
  Shell_NotifyIconW(NIM_MODIFY, &trayRecord);
  if (currentIcon) DestroyIcon(currentIcon);
  currentIcon = icon;
  if (modeButton) SetWindowTextW(modeButton, vietnamese ? L"Vi" : L"En");
}

void removeTrayIcon() {
  Shell_NotifyIconW(NIM_DELETE, &trayRecord);
  if (currentIcon) DestroyIcon(currentIcon);
  currentIcon = nullptr;
}

void toggleModeFromUi() {
  vietnameseMode.fetch_xor(1);
  focusGeneration.fetch_add(1);
  refreshTrayIcon();
}

void showTrayMenu() {
  focusGeneration.fetch_add(1);
  HWND main = mainWindow.load();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kMenuToggle,
              vietnameseMode.load() ? L"Chuyển sang tiếng Anh\tCtrl+Alt+0"
                                    : L"Chuyển sang tiếng Việt\tCtrl+Alt+0");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // "&&" shows one "&": a single one would underline the next letter instead.
  AppendMenuW(menu, MF_STRING, kMenuOpen, L"Cài đặt && mẫu trả lời…");
  AppendMenuW(menu, MF_STRING, kMenuDataFolder, L"Mở thư mục dữ liệu");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kMenuExit, L"Thoát…");
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(main);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, main, nullptr));
  DestroyMenu(menu);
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

}  // namespace quillmar
