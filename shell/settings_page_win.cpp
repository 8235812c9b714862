// Pages 4 and 5: typing options and start with Windows.
#include <windows.h>

#include <string>

#include "quillmar/version.h"
#include "shell/pages.h"
#include "shell/settings_texts.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/frame.h"

namespace quillmar {
namespace {

// Relative to HKEY_CURRENT_USER in both the query and the write, so the entry belongs to the
// signed-in user and needs no administrator rights.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"QuillmarRevuzeverar";
constexpr DWORD kButton = WS_TABSTOP;

// The running program's full path, also beyond MAX_PATH; empty when it cannot be read whole.
std::u16string programPath() {
  // GetModuleFileNameW returns the buffer size when it had to cut the path, which readWholeText
  // takes as a request for a larger buffer. The pointer cast relies on wchar_t being 16 bits wide
  // on Windows.
  return readWholeText([](char16_t* buffer, std::uint32_t size) {
    return static_cast<std::uint32_t>(
        GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), size));
  });
}

}  // namespace

// Buttons 524 and 530 are created without text and get it from refreshSettingsTexts, which also
// rewrites the other option buttons by the same ids.
void buildSettingsPages(HWND) {
  addPageLabel(4, L"Kiểu gõ", 140, 24);
  addPageControl(4, {520, L"BUTTON", L"Telex", kButton, 234, 178, 180, 36});
  addPageControl(4, {521, L"BUTTON", L"VNI", kButton, 426, 178, 180, 36});
  addPageLabel(4, L"Cách đặt dấu", 252, 24);
  addPageControl(4, {522, L"BUTTON", L"Kiểu mới · hoà", kButton, 234, 290, 180, 36});
  addPageControl(4, {523, L"BUTTON", L"Kiểu cũ · hòa", kButton, 426, 290, 180, 36});
  addPageLabel(4, L"Khôi phục từ tiếng Anh", 364, 24);
  addPageControl(4, {524, L"BUTTON", L"", kButton, 234, 402, 372, 36});
  addPageLabel(4, L"Ctrl + Alt + 0 để chuyển Vi / En. Thay đổi được lưu tự động.", 492, 24);

  addPageLabel(5, L"Khởi động cùng Windows", 140, 24);
  addPageControl(5, {530, L"BUTTON", L"", kButton, 234, 182, 372, 36});
  // The temporary wide string lives until the end of this statement, so its pointer is good only
  // during the call.
  addPageLabel(5, toWide(versionLine(toU16(kVersionW))).c_str(), 300, 24);
  addPageLabel(5, toWide(authorLine(toU16(kAuthorW))).c_str(), 340, 24);
  addPageLabel(5, L"Bộ gõ độc lập. QR tạo ngay trên máy. Không ghi nhật ký phím.", 382, 48);
  addPageControl(5, {207, L"BUTTON", L"Mở hướng dẫn", kButton, 234, 468, 180, 36});
}

// The three typing options come from shared atomics, but the start option is read from the
// registry on each call, so a change made outside the program shows at the next refresh.
void refreshSettingsTexts() {
  SettingsState state;
  state.vni = optionVni.load() != 0;
  state.modern = optionModern.load() != 0;
  state.restore = optionRestore.load() != 0;
  state.startWithWindows = isStartWithWindowsOn();
  const auto texts = settingsTexts(state);
  constexpr int ids[] = {520, 521, 522, 523, 524, 530};
  for (int i = 0; i < 6; ++i) setControlText(ids[i], toWide(texts[static_cast<size_t>(i)]));
}

// A key that cannot be opened counts as off. Only the value's presence matters: an entry holding
// another path still counts as on.
bool isStartWithWindowsOn() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const bool present =
      RegQueryValueExW(key, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return present;
}

// The direction comes from the registry as it is now, not from the text on the button.
void toggleStartWithWindows() {
  const bool on = isStartWithWindowsOn();
  HKEY key = nullptr;
  // Creates the key when it is missing and opens it otherwise. KEY_SET_VALUE covers both the
  // delete and the write below.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    setStatus(L"Không mở được cài đặt khởi động.");
    return;
  }
  LSTATUS result;
  if (on) {
    result = RegDeleteValueW(key, kRunValue);
  } else if (const std::u16string path = programPath(); path.empty()) {
    result = ERROR_FILENAME_EXCED_RANGE;  // a cut path would start nothing
  } else {
    const std::wstring command = toWide(startCommand(path));
    // The size is in bytes and includes the terminating null: a command of 20 characters is passed
    // as (20 + 1) * 2 = 42.
    result =
        RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  // The texts are read back after the change, so after a failure the button still shows what the
  // registry holds.
  RegCloseKey(key);
  refreshSettingsTexts();
  setStatus(result == ERROR_SUCCESS ? L"Đã lưu lựa chọn khởi động."
                                    : L"Không lưu được lựa chọn khởi động.");
}

}  // namespace quillmar
