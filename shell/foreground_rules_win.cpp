#include "shell/foreground_rules.h"

#include <windows.h>

#include "base/owners_win.h"
#include "input/text_service.h"
#include "library/settings.h"
#include "library/text_encoding.h"
#include "shell/tray.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

AppRules rules;
RuleModeMemory modeMemory;
ScopedWinEventHook foregroundHook;
ScopedWinEventHook titleHook;  // name changes of the program in front, when a rule needs them
// Not every system reports each foreground or title change (Wine's desktop
// misses some): a light look at the front window catches what no event told.
constexpr UINT kLookMs = 200;
UINT_PTR lookTimer = 0;
HWND seenForeground = nullptr;  // the front window last handled, the program's own included
std::u16string seenTitle;       // the ruled window's title last matched
bool followTitles = false;      // the program in front has title rules

// The program window the published rule is about, and what was found for it.
HWND ruledWindow = nullptr;
std::u16string ruledProgram;
int matchedRule = -1;  // index in rules.rules

uint32_t handleBits(HWND window) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

std::u16string processFileName(DWORD pid) {
  const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.get()) return {};
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return {};
  path.resize(size);
  return std::u16string(programFileName(fromWide(path)));
}

// Another process's title is read from what the system keeps: no message is
// sent, so a hung program cannot hold this thread.
std::u16string windowTitle(HWND window) {
  wchar_t title[512] = {};
  const int n = GetWindowTextW(window, title, 512);
  return fromWide(std::wstring_view(title, n > 0 ? static_cast<size_t>(n) : 0));
}

void publish(HWND window, const AppRule* rule) {
  ruledWindow = window;
  matchedRule = rule ? static_cast<int>(rule - rules.rules.data()) : -1;
  foregroundRule.store(
      packForegroundRule({handleBits(window), rule && rule->noTemplates, rule && rule->noQr}));
}

void CALLBACK onTitleChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                            DWORD) noexcept;

// Title changes are followed only for a program with title rules, and only
// from that program's process.
void followTitleOf(DWORD pid) {
  titleHook.reset();
  followTitles = hasTitleRules(rules.rules, ruledProgram);
  if (!followTitles) return;
  titleHook.reset(SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                  onTitleChange, pid, 0, WINEVENT_OUTOFCONTEXT));
}

// `arrived`: the window has just come to the front, so its rule's mode
// applies even when it is the rule already in force.
void evaluate(HWND window, bool arrived) {
  DWORD pid = 0;
  if (!window || !GetWindowThreadProcessId(window, &pid)) return;
  wchar_t windowClass[64] = {};
  GetClassNameW(window, windowClass, 64);
  // The hook waits for a rule about the window in front before its first key:
  // these windows have none, and the mode stays as it is.
  if (pid == GetCurrentProcessId() || isShellSurface(fromWide(windowClass))) {
    foregroundRule.store(packForegroundRule({handleBits(window), false, false}));
    return;
  }
  if (arrived) {
    ruledProgram = processFileName(pid);
    followTitleOf(pid);
  }
  seenTitle = windowTitle(window);
  const AppRule* rule = matchAppRule(rules.rules, ruledProgram, seenTitle);
  const int index = rule ? static_cast<int>(rule - rules.rules.data()) : -1;
  // A new title under the same rule: Ctrl+Alt+0 pressed meanwhile stands.
  if (!arrived && index == matchedRule) return;
  // The mode first: the hook composes nothing in this window until the rule
  // about it is published, so its first key already has the rule's mode.
  const bool vietnamese = vietnameseMode.load() != 0;
  const std::optional<bool> mode =
      modeOnForeground(modeMemory, rule ? rule->mode : RuleMode::none, vietnamese);
  if (mode && *mode != vietnamese) {
    vietnameseMode.exchange(*mode ? 1 : 0);
    focusGeneration.fetch_add(1);
  }
  publish(window, rule);
  refreshTrayIcon();
}

void CALLBACK onForeground(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) noexcept {
  try {
    if (window == seenForeground) return;  // the look at the front was quicker
    seenForeground = window;
    evaluate(window, true);
  } catch (...) {
  }
}

void CALLBACK onTitleChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                            DWORD) noexcept {
  if (object != OBJID_WINDOW || child != CHILDID_SELF || window != ruledWindow ||
      window != GetForegroundWindow()) {
    return;
  }
  try {
    evaluate(window, false);
  } catch (...) {
  }
}

// A Vietnamese text service switched on from the language bar shows in no
// window event: it is asked about at each new front window and every second.
constexpr int kTextServiceLooks = 5;
int looksSinceTextService = 0;

// The title is read only while the program in front has title rules.
void CALLBACK lookAtFront(HWND, UINT, UINT_PTR, DWORD) noexcept {
  try {
    HWND front = GetForegroundWindow();
    if (front != seenForeground || ++looksSinceTextService >= kTextServiceLooks) {
      looksSinceTextService = 0;
      refreshVietnameseTextService();
    }
    if (front != seenForeground) {
      seenForeground = front;
      evaluate(front, true);
    } else if (front && front == ruledWindow && followTitles && windowTitle(front) != seenTitle) {
      evaluate(front, false);
    }
  } catch (...) {
  }
}

void readRules() { rules = readAppRules(currentSettings().apps); }

}  // namespace

void startForegroundRules() {
  readRules();
  if (const std::u16string notice = ignoredLinesNotice(rules); !notice.empty())
    showQuietNotice(std::wstring(notice.begin(), notice.end()));
  // The program's own windows (this page, the picker, a fill-in) keep the
  // rule of the program that was in front before them.
  foregroundHook.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                       onForeground, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
  seenForeground = GetForegroundWindow();
  refreshVietnameseTextService();
  evaluate(seenForeground, true);
  lookTimer = SetTimer(nullptr, 0, kLookMs, lookAtFront);
}

void stopForegroundRules() {
  if (lookTimer) KillTimer(nullptr, lookTimer);
  lookTimer = 0;
  titleHook.reset();
  foregroundHook.reset();
}

const AppRules& currentAppRules() { return rules; }

void reloadAppRules() {
  readRules();
  DWORD pid = 0;
  if (ruledWindow && IsWindow(ruledWindow) && GetWindowThreadProcessId(ruledWindow, &pid)) {
    publish(ruledWindow, matchAppRule(rules.rules, ruledProgram, windowTitle(ruledWindow)));
    followTitleOf(pid);
  } else {
    publish(nullptr, nullptr);
    seenForeground = nullptr;  // the look at the front publishes a rule for it again
  }
  refreshTrayIcon();
}

std::u16string lastForeignProgram() { return ruledProgram; }

std::u16string ruleDecidingMode() {
  if (matchedRule < 0 || matchedRule >= static_cast<int>(rules.rules.size())) return {};
  const AppRule& rule = rules.rules[static_cast<size_t>(matchedRule)];
  if (!ruleDecidesMode(rule.mode, vietnameseMode.load() != 0)) return {};
  return appRuleKey(rule);
}

}  // namespace quillmar
