// The application page: start with Windows (the per-user Run value), putting
// the clipboard back after a paste, the Vi/En indicator, the version, the
// guide, whether this copy is installed, and the taskbar's icon settings.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "base/owners_win.h"
#include "dialogs/template_usage.h"
#include "library/data_folder.h"
#include "library/settings.h"
#include "quillmar/version.h"
#include "shell/first_start.h"
#include "shell/page.h"
#include "shell/settings_texts.h"
#include "ui/controls_win.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum ApplicationId : int {
  kStartWithWindows = 530,
  kRestoreClipboard = 531,
  kOpenGuide = 207,
  kCountUses = 532,
  kClearUses = 533,
  kModeIndicator = 535,
  kInstallLine = 536,
  kTaskbarSettings = 537,
};
constexpr int kCommands[] = {kStartWithWindows, kRestoreClipboard, kOpenGuide,      kCountUses,
                             kClearUses,        kModeIndicator,    kTaskbarSettings};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"QuillmarRevuzeverar";
// Written by the installer; only read here.
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmar";

// The running program's full path, also beyond MAX_PATH; empty when it cannot be read whole.
std::u16string programPath() {
  return readWholeText([](char16_t* buffer, std::uint32_t size) {
    return static_cast<std::uint32_t>(
        GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), size));
  });
}

bool isStartWithWindowsOn() {
  ScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return false;
  return RegQueryValueExW(key.get(), kRunValue, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

// The installer's InstallLocation; empty without an installed copy.
std::u16string installLocation() {
  wchar_t buffer[1024] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr,
                   buffer, &size) != ERROR_SUCCESS)
    return {};
  return fromWide(buffer);
}

std::u16string programFolder() {
  const std::u16string path = programPath();
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

void setCheck(int id, bool on) {
  SendMessageW(mainControl(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void showTexts() {
  SettingsState state;
  state.startWithWindows = isStartWithWindowsOn();
  setControlText(kStartWithWindows, toWide(settingsTexts(state).startWithWindows));
  // Plain check boxes: the click is ours to apply, whether the user's or posted.
  setCheck(kRestoreClipboard, currentSettings().restoreClipboard);
  setCheck(kModeIndicator, currentSettings().modeIndicator);
  setCheck(kCountUses, currentSettings().countUses);
  const std::u16string folder = programFolder();
  setControlText(kInstallLine, toWide(installLine(installKind(folder, installLocation()), folder)));
}

// Saved only when the file says so afterwards; otherwise the option stays as
// it was and the status says it was not saved.
void toggleOption(bool Settings::*option, const wchar_t* saved, const wchar_t* notSaved) {
  Settings next = currentSettings();
  next.*option = !(next.*option);
  const bool ok = saveSettings(next);
  showTexts();
  setStatus(ok ? saved : notSaved);
}

void clearUses() {
  if (askUser(L"Xóa số lần dùng mẫu đã đếm trên máy này?", L"Xóa số lần dùng",
              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  setStatus(clearTemplateUsage() ? L"Đã xóa số lần dùng mẫu." : L"Khong xoa duoc so lan dung mau");
}

// Windows 11 keeps a new tray icon under "^" until the user turns it on
// there; the program never changes that setting itself.
void openTaskbarSettings() {
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(mainControl(kTaskbarSettings),
                                                              L"open", L"ms-settings:taskbar",
                                                              nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) setStatus(L"Không mở được cài đặt thanh tác vụ.");
}

void toggleStartWithWindows() {
  const bool on = isStartWithWindowsOn();
  ScopedKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    setStatus(L"Không mở được cài đặt khởi động.");
    return;
  }
  LSTATUS result;
  if (on) {
    result = RegDeleteValueW(key.get(), kRunValue);
  } else if (const std::u16string path = programPath(); path.empty()) {
    result = ERROR_FILENAME_EXCED_RANGE;  // a cut path would start nothing
  } else {
    const std::wstring command = toWide(startCommand(path));
    result = RegSetValueExW(key.get(), kRunValue, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  showTexts();
  setStatus(result == ERROR_SUCCESS ? L"Đã lưu lựa chọn khởi động."
                                    : L"Không lưu được lựa chọn khởi động.");
}

void build(int page) {
  constexpr DWORD kButton = WS_TABSTOP;
  addPageLabel(page, L"Khởi động cùng Windows", 140, 24);
  addPageControl(page, {kStartWithWindows, L"BUTTON", L"", kButton, 234, 182, 372, 36});
  addPageControl(page, {kRestoreClipboard, L"BUTTON", L"Trả lại clipboard cũ sau khi dán",
                        kButton | BS_CHECKBOX, 234, 238, 610, 28, Role::card});
  addPageControl(page,
                 {kModeIndicator, L"BUTTON", L"Hiện Vi / En cạnh con trỏ khi chuyển bằng phím tắt",
                  kButton | BS_CHECKBOX, 234, 266, 610, 28, Role::card});
  addPageLabel(page, toWide(versionLine(fromWide(kVersionW))).c_str(), 300, 24);
  addPageLabel(page, toWide(authorLine(fromWide(kAuthorW))).c_str(), 340, 24);
  addPageLabel(page, L"Bộ gõ độc lập. QR tạo ngay trên máy. Không ghi nhật ký phím.", 382, 48);
  addPageControl(page, {kOpenGuide, L"BUTTON", L"Mở hướng dẫn", kButton, 234, 468, 180, 36});
  addPageControl(
      page, {kTaskbarSettings, L"BUTTON", L"Cài đặt thanh tác vụ…", kButton, 426, 468, 220, 36});
  addPageControl(page, {kInstallLine, L"STATIC", L"", SS_PATHELLIPSIS, 234, 510, 610, 24});
  addPageControl(page,
                 {kCountUses, L"BUTTON", L"Tìm mẫu (Ctrl+Alt+K): mẫu hay dùng trên máy này lên đầu",
                  kButton | BS_CHECKBOX, 234, 540, 420, 28, Role::card});
  addPageControl(page, {kClearUses, L"BUTTON", L"Xóa số lần dùng", kButton, 666, 538, 180, 32});
}

void onCommand(int id, int) {
  if (id == kStartWithWindows) toggleStartWithWindows();
  if (id == kRestoreClipboard) {
    toggleOption(&Settings::restoreClipboard, L"Đã lưu lựa chọn clipboard.",
                 L"Khong luu duoc lua chon clipboard");
  }
  if (id == kOpenGuide) openGuide();
  if (id == kCountUses) {
    toggleOption(&Settings::countUses, L"Đã lưu lựa chọn xếp mẫu hay dùng.",
                 L"Khong luu duoc lua chon xep mau");
  }
  if (id == kClearUses) clearUses();
  if (id == kModeIndicator) {
    toggleOption(&Settings::modeIndicator, L"Đã lưu lựa chọn hiện Vi / En.",
                 L"Không lưu được lựa chọn hiện Vi / En.");
  }
  if (id == kTaskbarSettings) openTaskbarSettings();
}

}  // namespace

const Page applicationPage{
    .sidebar = {304, L"Ứng dụng…", 0xE946, 580, 30},
    .title = L"Ứng dụng",
    .subtitle = L"Khởi động cùng Windows và thông tin Quillmar.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
    .onShow = showTexts,
};

}  // namespace quillmar
