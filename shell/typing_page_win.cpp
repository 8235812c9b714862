// The typing options: Telex or VNI, tone placement, English-word restore.
// Each click is applied and saved at once.
#include <windows.h>

#include "library/settings.h"
#include "shell/page.h"
#include "shell/settings_texts.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum TypingId : int {
  kTelex = 520,
  kVni = 521,
  kModern = 522,
  kOld = 523,
  kRestore = 524,
  kCodesInEn = 525,
};
constexpr int kCommands[] = {kTelex, kVni, kModern, kOld, kRestore, kCodesInEn};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

void build(int page) {
  constexpr DWORD kButton = WS_TABSTOP;
  addPageLabel(page, L"Kiểu gõ", 140, 24);
  addPageControl(page, {kTelex, L"BUTTON", L"Telex", kButton, 234, 178, 180, 36});
  addPageControl(page, {kVni, L"BUTTON", L"VNI", kButton, 426, 178, 180, 36});
  addPageLabel(page, L"Cách đặt dấu", 252, 24);
  addPageControl(page, {kModern, L"BUTTON", L"Kiểu mới · hoà", kButton, 234, 290, 180, 36});
  addPageControl(page, {kOld, L"BUTTON", L"Kiểu cũ · hòa", kButton, 426, 290, 180, 36});
  addPageLabel(page, L"Khôi phục từ tiếng Anh", 364, 24);
  addPageControl(page, {kRestore, L"BUTTON", L"", kButton, 234, 402, 372, 36});
  addPageControl(page, {kCodesInEn, L"BUTTON", L"Gõ tắt cả khi đang ở En", kButton | BS_CHECKBOX,
                        234, 448, 610, 28, Role::card});
  addPageLabel(page, L"Ctrl + Alt + 0 để chuyển Vi / En. Thay đổi được lưu tự động.", 492, 24);
}

void showTexts() {
  const Settings& settings = currentSettings();
  SettingsState state;
  state.vni = settings.vni;
  state.modern = settings.modern;
  state.restore = settings.restore;
  const SettingsTexts texts = settingsTexts(state);
  const std::pair<int, const std::u16string*> buttons[] = {{kTelex, &texts.telex},
                                                           {kVni, &texts.vni},
                                                           {kModern, &texts.modern},
                                                           {kOld, &texts.old},
                                                           {kRestore, &texts.restore}};
  for (const auto& [id, text] : buttons) setControlText(id, toWide(*text));
  // A plain check box: the click is ours to apply, whether the user's or posted.
  SendMessageW(mainControl(kCodesInEn), BM_SETCHECK,
               settings.codesInEn ? BST_CHECKED : BST_UNCHECKED, 0);
}

void onCommand(int id, int) {
  Settings next = currentSettings();
  if (id == kTelex || id == kVni) next.vni = id == kVni;
  if (id == kModern || id == kOld) next.modern = id == kModern;
  if (id == kRestore) next.restore = !next.restore;
  if (id == kCodesInEn) next.codesInEn = !next.codesInEn;
  // The option applies at once, saved or not; a file that cannot be written is told.
  const bool saved = changeSettings(next);
  // The hook sees the option at the next key; the word typed so far is dropped.
  focusGeneration.fetch_add(1);
  refreshTrayIcon();
  showTexts();
  setStatus(saved ? L"Đã lưu cài đặt bộ gõ."
                  : L"Đã áp dụng, nhưng không lưu được cài đặt bộ gõ vào settings.ini.");
}

}  // namespace

const Page typingPage{
    .sidebar = {404, L"Cài đặt bộ gõ", 0xE713, 540, 34},
    .title = L"Cài đặt bộ gõ",
    .subtitle = L"Điều chỉnh cách gõ theo thói quen của anh.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
    .onShow = showTexts,
};

}  // namespace quillmar
