#include "input/key_processing.h"

#include <cstdint>
#include <string>

#include "input/app_rule_gate.h"
#include "input/injection.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

bool systemKeyDown(uint8_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

uint8_t systemCapsLock() { return (GetKeyState(VK_CAPITAL) & 1) ? 1 : 0; }

uint64_t bits(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

WindowPair pairOf(const FocusRecord& r) { return {bits(r.foreground), bits(r.focus)}; }

// Before a key-down is recorded: modifiers whose key-up no hook saw are
// dropped. Asking after recording would drop the key itself, which the
// system marks down only once the hooks have passed it.
void dropReleasedModifiers(HookCore& c) {
  confirmHeldKeys(c.keyDown, c.swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
  confirmHeldKeys(c.keyDown, c.swallowKeyUp, kShiftKeys, systemKeyDown);
}

bool ruleKnownFor(HWND foreground) {
  return unpackForegroundRule(foregroundRule.load()).window ==
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(foreground));
}

// The key state carries only Shift and our own Caps Lock toggle, so held
// Ctrl/Alt never turn a letter into a control character. Flag 4: the
// system's dead-key state is left alone.
void translate(const HookCore& c, const KBDLLHOOKSTRUCT& key, HKL layout, KeyFacts& f) {
  BYTE keyState[256] = {};
  if (shiftHeld(c)) keyState[VK_SHIFT] = 0x80;
  keyState[VK_CAPITAL] = c.capsLock;
  wchar_t buffer[8];
  f.count = ToUnicodeEx(key.vkCode, key.scanCode, keyState, buffer, 8, 4, layout);
  f.ch = f.count == 1 ? buffer[0] : 0;
}

constexpr UINT kAskFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
constexpr UINT kAskMs = 50;

bool ask(HWND control, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR& answer) {
  return SendMessageTimeoutW(control, message, wp, lp, kAskFlags, kAskMs, &answer) != 0;
}

bool isClassicEdit(HWND control) {
  wchar_t name[16];
  return control && GetClassNameW(control, name, 16) && lstrcmpiW(name, L"Edit") == 0;
}

// A classic edit at its length limit (EM_LIMITTEXT, as regedit's name box):
// the keys typed last may not be in it. Asked only before a correction erases.
bool editIsFull(HWND control) {
  DWORD_PTR length = 0;
  DWORD_PTR limit = 0;
  return isClassicEdit(control) && ask(control, WM_GETTEXTLENGTH, 0, 0, length) &&
         ask(control, EM_GETLIMITTEXT, 0, 0, limit) && limit != 0 && length >= limit;
}

// A classic edit's text up to the caret, when nothing is selected. Asked
// only when kept keys are about to be confirmed.
bool readTextBeforeCaret(HWND control, std::u16string& text) {
  constexpr DWORD_PTR kMaxUnits = 4096;
  DWORD_PTR length = 0;
  DWORD_PTR selection = 0;
  if (!isClassicEdit(control) || !ask(control, WM_GETTEXTLENGTH, 0, 0, length) ||
      length > kMaxUnits || !ask(control, EM_GETSEL, 0, 0, selection) ||
      LOWORD(selection) != HIWORD(selection)) {
    return false;
  }
  thread_local std::wstring buffer;
  buffer.assign(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!ask(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()), copied) ||
      LOWORD(selection) > copied) {
    return false;
  }
  text.assign(reinterpret_cast<const char16_t*>(buffer.data()), LOWORD(selection));
  return true;
}

KeyFacts gatherKeyFacts(HookState& s, const KBDLLHOOKSTRUCT& key) {
  KeyFacts f;
  f.vk = key.vkCode;
  f.scan = static_cast<uint16_t>(key.scanCode);
  f.extended = (key.flags & LLKHF_EXTENDED) != 0;
  f.tick = GetTickCount64();
  const FocusRecord focus = captureFocus();
  f.focus = pairOf(focus);
  f.generation = focusGeneration.load();
  if (capsLockMayBeStale(s.core, f.focus.foreground, f.vk)) s.core.capsLock = systemCapsLock();
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(focus.foreground, nullptr));
  f.vietnamese = vietnameseMode.load() != 0;
  f.otherKeyboard =
      isVietnameseLayout(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(layout))) ||
      vietnameseTextService.load(std::memory_order_relaxed) != 0;
  f.rule = ruleFlagsFor(focus.foreground);
  f.ruleKnown = ruleKnownFor(focus.foreground);
  f.settings = currentHookSettings();
  f.pastePending = s.paste.core.pending.active;
  if (mayComposeKey(s.core, f)) {
    const FieldCheck field = checkField(focus);
    f.field = {field.verdict, field.guardSelection};
    if (keysAwaitConfirmation(s.core, f.field.verdict)) {
      f.textRead = readTextBeforeCaret(focus.focus, f.textBeforeCaret);
    }
  }
  translate(s.core, key, layout, f);
  return f;
}

void showNotice(HookNotice notice) {
  switch (notice) {
    case HookNotice::none:
      return;
    case HookNotice::vietnameseLayout:
      postNotice(
          L"Bàn phím tiếng Việt của Windows đang bật nên Quillmar nhường phím. Nhấn Win+Space để "
          L"chọn bàn phím tiếng Anh, hoặc chuyển Quillmar sang En.");
      return;
    case HookNotice::otherInputMethod:
      postNotice(
          L"Có vẻ một bộ gõ tiếng Việt khác đang chạy cùng Quillmar, nên chữ có thể bị gõ hai "
          L"lần. Hãy tắt bộ gõ kia, hoặc chuyển Quillmar sang En.");
      return;
  }
}

void sendBatches(const HookActions& a) {
  thread_local InputBatch batch;
  std::size_t begin = 0;
  for (std::size_t end : a.ends) {
    batch.clear();
    for (std::size_t i = begin; i < end; ++i) addOutKey(batch, a.keys[i]);
    begin = end;
    if (!sendBatch(batch)) return;
  }
}

// Everything but the key's own fate. `focus`: the focus window at the event.
void carryOut(HookState& s, const HookActions& a, HWND focus = nullptr) {
  if (a.cancelPaste) cancelPaste(s.paste);
  showNotice(a.notice);
  sendBatches(a);
  if (a.requestReading) a.afterInput ? requestReadingAfterInput(focus) : requestReading();
  if (a.bumpGeneration) focusGeneration.fetch_add(1);
}

LRESULT pass(int code, WPARAM message, LPARAM data) {
  return CallNextHookEx(nullptr, code, message, data);
}

HWND windowOf(uint64_t bits) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(bits)); }

LRESULT processKeyDown(HookState& s, int code, WPARAM message, LPARAM data,
                       const KBDLLHOOKSTRUCT& key) {
  HookActions& a = s.actions;
  a.clear();
  const KeyFacts facts = gatherKeyFacts(s, key);
  decidePhysicalKeyDown(s.core, facts, a);
  if (a.expandTrigger) {
    // The paste request is made before the correction goes out: both are quick.
    afterExpansion(s.core, facts, expandTrigger(a.trigger), a);
  }
  const HWND focus = windowOf(facts.focus.focus);
  if (a.trigger.empty() && actionsErase(a) && editIsFull(focus)) fieldFullAtKey(s.core, facts, a);
  carryOut(s, a, focus);
  return a.swallow ? 1 : pass(code, message, data);
}

void onInjectedKeyDown(HookState& s, const KBDLLHOOKSTRUCT& key, DWORD now) {
  InjectedFacts f;
  f.vk = key.vkCode;
  f.tick32 = now;
  f.tick = GetTickCount64();
  f.ctrlAltHeld = systemKeyDown(VK_CONTROL) && systemKeyDown(VK_MENU);
  s.actions.clear();
  decideInjectedKeyDown(s.core, f, s.actions);
  carryOut(s, s.actions);
}

// A short text of the focused control, without waiting on a hung application.
// A longer text, or a control that does not answer, is not read.
bool readShortText(HWND control, std::u16string& text) {
  constexpr DWORD kWaitMs = 50;
  constexpr int kMaxUnits = 8;
  const UINT flags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (!control || !SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, flags, kWaitMs, &length) ||
      length > kMaxUnits) {
    return false;
  }
  wchar_t buffer[kMaxUnits + 1] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, kMaxUnits + 1, reinterpret_cast<LPARAM>(buffer),
                           flags, kWaitMs, &copied)) {
    return false;
  }
  text.assign(reinterpret_cast<const char16_t*>(buffer), copied);
  return true;
}

}  // namespace

LRESULT onKeyboard(HookState& s, int code, WPARAM message, LPARAM data) {
  const DWORD now = GetTickCount();
  if (code < 0) return pass(code, message, data);
  const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
  if (key.vkCode > 255) return pass(code, message, data);
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  if (key.flags & LLKHF_INJECTED) {
    if (key.dwExtraInfo == injectionMarker) return pass(code, message, data);
    if (down) onInjectedKeyDown(s, key, now);  // another program's text is not ours
    return pass(code, message, data);
  }
  if (!down) return decideKeyUp(s.core, key.vkCode) ? 1 : pass(code, message, data);
  dropReleasedModifiers(s.core);
  recordPhysicalKeyDown(s.core, key.vkCode, now);
  return processKeyDown(s, code, message, data, key);
}

LRESULT onMouse(HookState& s, int code, WPARAM message, LPARAM data) {
  if (code >= 0 && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                    message == WM_MBUTTONDOWN || message == WM_MOUSEWHEEL)) {
    s.actions.clear();
    decideMouseClick(s.core, s.actions);
    carryOut(s, s.actions, captureFocus().focus);
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void onFocusEvent(HookState& s, HWND window, LONG objectId, LONG childId, DWORD thread) {
  FocusEventFacts f;
  const HWND foreground = GetForegroundWindow();
  f.counts = focusEventCounts(thread, GetWindowThreadProcessId(foreground, nullptr),
                              window && (window == foreground || IsChild(foreground, window)));
  if (!f.counts) return;
  const FocusRecord now = captureFocus();
  noticeIfForegroundElevated(now.foreground);
  f.window = bits(window);
  f.objectId = objectId;
  f.childId = childId;
  f.now = pairOf(now);
  f.generation = focusGeneration.load();
  f.tick = GetTickCount64();
  if (focusMayTakeWord(s.core, f)) f.textRead = readShortText(now.focus, f.text);
  s.actions.clear();
  decideFocusEvent(s.core, f, s.actions);
  carryOut(s, s.actions);
}

void onAutomationFocusEvent(HookState& s, WPARAM element, LPARAM rest) {
  AutomationFocusFacts f;
  const uint64_t tick = GetTickCount64();
  f.event = unpackAutomationFocus({element, static_cast<uint64_t>(rest)}, tick);
  const PasteProgress& paste = s.paste.core.pending;
  f.pasteBegan = paste.active ? paste.created : 0;
  const FocusRecord now = captureFocus();
  const PublishedFocus published = publishedFocus(now);
  f.verdictWindow = published.window;
  f.verdictElement = published.element;
  FocusEventFacts& m = f.move;
  m.window = f.event.elementWindow ? f.event.elementWindow : bits(now.focus);
  m.objectId = OBJID_CLIENT;
  m.now = pairOf(now);
  m.generation = focusGeneration.load();
  m.tick = tick;
  if (focusMayTakeWord(s.core, m)) m.textRead = readShortText(now.focus, m.text);
  s.actions.clear();
  if (decideAutomationFocusEvent(s.core, f, s.actions) == AutomationFocusCount::move) {
    noticeIfForegroundElevated(now.foreground);
  }
  carryOut(s, s.actions);
}

void settleUnconfirmedWord(HookState& s) {
  if (!s.core.typing.unconfirmed) return;
  const FocusRecord focus = captureFocus();
  SettleFacts f;
  f.focus = pairOf(focus);
  f.generation = focusGeneration.load();
  const FieldCheck field = checkField(focus);
  f.field = {field.verdict, field.guardSelection};
  f.ruleKnown = ruleKnownFor(focus.foreground);
  f.rule = ruleFlagsFor(focus.foreground);
  f.settings = currentHookSettings();
  f.vietnamese = vietnameseMode.load() != 0;
  f.shortcutHeld = shortcutModifierHeld(s.core);
  f.tick = GetTickCount64();
  if (keysAwaitConfirmation(s.core, f.field.verdict)) {
    f.textRead = readTextBeforeCaret(focus.focus, f.textBeforeCaret);
  }
  s.actions.clear();
  decideSettle(s.core, f, s.actions);
  if (actionsErase(s.actions) && editIsFull(focus.focus)) fieldFullAtSettle(s.core, s.actions);
  carryOut(s, s.actions);
}

void adoptFocus(HookState& s, const FocusRecord& record) {
  adoptFocus(s.core, pairOf(record), focusGeneration.load());
}

void seedKeyboardState(HookState& s) {
  s.core.capsLock = systemCapsLock();
  resyncKeyTable(s.core.keyDown, s.core.swallowKeyUp, systemKeyDown);
}

void resyncAfterSessionChange(HookState& s) {
  seedKeyboardState(s);
  resetWord(s.core.typing);
  cancelPaste(s.paste);
}

// A held entry counts only while the system agrees: its key-up may have gone
// to the secure desktop or an elevated window.
bool userHoldsModifiers(HookState& s) {
  HookCore& c = s.core;
  const bool shortcut =
      confirmHeldKeys(c.keyDown, c.swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
  const bool shift = confirmHeldKeys(c.keyDown, c.swallowKeyUp, kShiftKeys, systemKeyDown);
  return shortcut || shift;
}

HotkeyPress takeHotkeyPress(HookState& s) {
  const HotkeyPress press = s.core.hotkeyPress;
  s.core.hotkeyPress = {};
  return press;
}

}  // namespace quillmar
