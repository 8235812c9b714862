// The application page: start with Windows (the per-user Run value), putting
// the clipboard back after a paste, the version and the guide.
#include <windows.h>

#include <string>

#include "base/owners_win.h"
#include "dialogs/template_usage.h"
#include "library/data_folder.h"
#include "library/settings.h"
#include "quillmar/version.h"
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
};
constexpr int kCommands[] = {kStartWithWindows, kRestoreClipboard, kOpenGuide, kCountUses,
                             kClearUses};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"QuillmarRevuzeverar";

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

void showTexts() {
  SettingsState state;
  state.startWithWindows = isStartWithWindowsOn();
  setControlText(kStartWithWindows, toWide(settingsTexts(state).startWithWindows));
  // A plain check box: the click is ours to apply, whether the user's or posted.
  SendMessageW(mainControl(kRestoreClipboard), BM_SETCHECK,
               currentSettings().restoreClipboard ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(mainControl(kCountUses), BM_SETCHECK,
               currentSettings().countUses ? BST_CHECKED : BST_UNCHECKED, 0);
}

void toggleCountUses() {
  Settings next = currentSettings();
  next.countUses = !next.countUses;
  const bool saved = saveSettings(next);
  showTexts();
  setStatus(saved ? L"Đã lưu lựa chọn xếp mẫu hay dùng." : L"Khong luu duoc lua chon xep mau");
}

void clearUses() {
  if (askUser(L"Xóa số lần dùng mẫu đã đếm trên máy này?", L"Xóa số lần dùng",
              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  setStatus(clearTemplateUsage() ? L"Đã xóa số lần dùng mẫu." : L"Khong xoa duoc so lan dung mau");
}

// Saved only when the file says so afterwards; otherwise the option stays as
// it was and the status says it was not saved.
void toggleRestoreClipboard() {
  Settings next = currentSettings();
  next.restoreClipboard = !next.restoreClipboard;
  const bool saved = saveSettings(next);
  showTexts();
  setStatus(saved ? L"Đã lưu lựa chọn clipboard." : L"Khong luu duoc lua chon clipboard");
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
  addPageLabel(page, toWide(versionLine(fromWide(kVersionW))).c_str(), 300, 24);
  addPageLabel(page, toWide(authorLine(fromWide(kAuthorW))).c_str(), 340, 24);
  addPageLabel(page, L"Bộ gõ độc lập. QR tạo ngay trên máy. Không ghi nhật ký phím.", 382, 48);
  addPageControl(page, {kOpenGuide, L"BUTTON", L"Mở hướng dẫn", kButton, 234, 468, 180, 36});
  addPageControl(page,
                 {kCountUses, L"BUTTON", L"Tìm mẫu (Ctrl+Alt+K): mẫu hay dùng trên máy này lên đầu",
                  kButton | BS_CHECKBOX, 234, 528, 610, 28, Role::card});
  addPageControl(page, {kClearUses, L"BUTTON", L"Xóa số lần dùng", kButton, 234, 566, 180, 36});
}

void onCommand(int id, int) {
  if (id == kStartWithWindows) toggleStartWithWindows();
  if (id == kRestoreClipboard) toggleRestoreClipboard();
  if (id == kOpenGuide) openGuide();
  if (id == kCountUses) toggleCountUses();
  if (id == kClearUses) clearUses();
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
