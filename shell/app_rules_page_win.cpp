// The page of rules per application: the list from settings.ini's "Apps"
// section, adding the program that was in front before this window, editing
// and deleting. Every change is saved at once (saveSettings reads it back).
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/app_rules.h"
#include "library/settings.h"
#include "shell/foreground_rules.h"
#include "shell/page.h"
#include "ui/controls_win.h"
#include "ui/form_dialog.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum AppRulesId : int {
  kList = 540,
  kAddRecent = 541,
  kEdit = 542,
  kDelete = 543,
  kIgnored = 544,
};
constexpr int kCommands[] = {kList, kAddRecent, kEdit, kDelete};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18},
                           {{226, 168, 852, 380}, Surface::field, 10}};

HWND list() { return mainControl(kList); }

// The list shows the rules in file order; its positions are their indexes.
void showRules(int select) {
  const AppRules& read = currentAppRules();
  listReset(list());
  for (const AppRule& rule : read.rules) listAdd(list(), toWide(appRuleListText(rule)));
  if (select >= 0 && select < static_cast<int>(read.rules.size())) listSelect(list(), select);
  std::wstring ignored;
  if (!read.ignored.empty()) {
    ignored = L"Dòng không đọc được trong settings.ini (bị bỏ qua):";
    for (const std::u16string& line : read.ignored) ignored += L"  " + toWide(line);
  }
  setControlText(kIgnored, ignored);
}

int positionOf(const AppRule& rule) {
  const std::vector<AppRule>& rules = currentAppRules().rules;
  for (size_t i = 0; i < rules.size(); ++i)
    if (sameRuleKey(rules[i], rule)) return static_cast<int>(i);
  return -1;
}

// The form for one rule; the rule as the user left it, or nothing when cancelled.
std::optional<AppRule> askRule(const AppRule& start) {
  auto field = [](const wchar_t* label, std::wstring value, bool isCheckBox) {
    FormField f;
    f.label = label;
    f.value = std::move(value);
    f.isCheckBox = isCheckBox;
    return f;
  };
  auto tick = [](bool on) { return std::wstring(on ? L"1" : L"0"); };
  std::vector<FormField> fields = {
      field(L"Chương trình (tên file, ví dụ zalo.exe)", toWide(start.program), false),
      field(L"Một phần tên cửa sổ (để trống: mọi cửa sổ)", toWide(start.titlePiece), false),
      field(L"Luôn gõ tiếng Việt (Vi)", tick(start.mode == RuleMode::vietnamese), true),
      field(L"Luôn gõ tiếng Anh (En)", tick(start.mode == RuleMode::english), true),
      field(L"Không dùng mẫu trả lời ở đây", tick(start.noTemplates), true),
      field(L"Không dán QR chuyển khoản ở đây", tick(start.noQr), true),
  };
  if (!runFormDialog(L"Quy tắc cho ứng dụng", fields, L"Lưu", L"")) return std::nullopt;
  // The line the file will hold, read as the file is read.
  std::u16string line = fromWide(fields[0].value);
  if (!fields[1].value.empty()) line += u"|" + fromWide(fields[1].value);
  line += u"=";
  const wchar_t* words[] = {L"Vi,", L"En,", L"NoTemplates,", L"NoQR,"};
  for (size_t i = 0; i < 4; ++i)
    if (fields[i + 2].value == L"1") line += fromWide(words[i]);
  const RuleLineRead read = parseAppRuleLine(line);
  if (!read.rule) throw std::runtime_error(ruleLineErrorText(read.error));
  return read.rule;
}

// Saves `rule` on the line of listed rule `at` (none: a new line, or the
// listed rule of its program); the list shows what the file holds afterwards.
void saveRule(std::optional<size_t> at, const AppRule& rule) {
  Settings next = currentSettings();
  saveRuleLine(next.apps, currentAppRules(), at, rule);
  const bool saved = saveSettings(next);
  reloadAppRules();
  const int shown = positionOf(rule);
  showRules(shown);
  setStatus(saved && shown >= 0 ? L"Đã lưu quy tắc." : L"Không lưu được quy tắc.");
}

void editRule(std::optional<size_t> at, const AppRule& start) {
  if (const std::optional<AppRule> rule = askRule(start)) saveRule(at, *rule);
}

void addRecent() {
  const std::u16string program = lastForeignProgram();
  if (program.empty()) {
    setStatus(L"Chưa thấy ứng dụng nào khác. Mở ứng dụng đó rồi quay lại đây.");
    return;
  }
  AppRule fresh;
  fresh.program = program;
  // The program's own rule, if it has one, is edited rather than doubled.
  const int existing = positionOf(fresh);
  if (existing >= 0) {
    const AppRule current = currentAppRules().rules[static_cast<size_t>(existing)];
    editRule(static_cast<size_t>(existing), current);
  } else {
    editRule(std::nullopt, fresh);
  }
}

// The listed rule chosen: its number in the list (and its line, ruleLines).
std::optional<size_t> selectedRule() {
  const int at = listSelection(list());
  const std::vector<AppRule>& rules = currentAppRules().rules;
  if (at < 0 || at >= static_cast<int>(rules.size())) {
    setStatus(L"Chọn một quy tắc trong danh sách.");
    return std::nullopt;
  }
  return static_cast<size_t>(at);
}

void build(int page) {
  constexpr DWORD kButton = WS_TABSTOP;
  addPageLabel(page,
               L"Chế độ gõ và mẫu trả lời riêng cho từng ứng dụng (mục [Apps] của settings.ini).",
               130, 24);
  addPageControl(
      page, {kList, L"LISTBOX", L"", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
             234, 176, 610, 196});
  addPageControl(page, {kAddRecent, L"BUTTON", L"Thêm ứng dụng vừa dùng", kButton, 234, 396, 230,
                        36, Role::primary});
  addPageControl(page, {kEdit, L"BUTTON", L"Sửa…", kButton, 476, 396, 110, 36});
  addPageControl(page, {kDelete, L"BUTTON", L"Xóa", kButton, 598, 396, 110, 36});
  addPageLabel(page,
               L"Mở ứng dụng cần đặt quy tắc, rồi quay lại đây và bấm \"Thêm ứng dụng vừa dùng\". "
               L"Quy tắc có phần tên cửa sổ (ví dụ chrome.exe | Shopee) thắng quy tắc chung.",
               450, 48);
  addPageControl(page, {kIgnored, L"STATIC", L"", 0, 234, 510, 610, 48});
}

void onCommand(int id, int code) {
  if (id == kAddRecent) addRecent();
  if (id == kEdit || (id == kList && code == LBN_DBLCLK)) {
    if (const std::optional<size_t> at = selectedRule()) {
      const AppRule current = currentAppRules().rules[*at];
      editRule(at, current);
    }
  }
  if (id == kDelete) {
    if (const std::optional<size_t> at = selectedRule()) {
      Settings next = currentSettings();
      deleteRuleLine(next.apps, currentAppRules(), *at);
      const bool saved = saveSettings(next);
      reloadAppRules();
      showRules(saved ? -1 : static_cast<int>(*at));
      setStatus(saved ? L"Đã xóa quy tắc." : L"Không xóa được quy tắc.");
    }
  }
}

void onShow() { showRules(-1); }

}  // namespace

const Page appRulesPage{
    .sidebar = {405, L"Theo ứng dụng", 0xE71D, 620, 30},
    .title = L"Theo ứng dụng",
    .subtitle = L"Vi, En và mẫu trả lời riêng cho từng ứng dụng.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
    .onShow = onShow,
};

}  // namespace quillmar
