#include "input/key_processing.h"

#include <cstdint>
#include <string>

#include "engine/key_decision.h"
#include "engine/word_change.h"
#include "input/app_rule_gate.h"
#include "input/injection.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

bool held(const HookState& s, int vk) { return s.keyDown[static_cast<std::size_t>(vk)] != 0; }

bool systemKeyDown(uint8_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

uint8_t systemCapsLock() { return (GetKeyState(VK_CAPITAL) & 1) ? 1 : 0; }

// Before a key-down is recorded: modifiers whose key-up no hook saw are
// dropped. Asking after recording would drop the key itself, which the
// system marks down only once the hooks have passed it.
void dropReleasedModifiers(HookState& s) {
  confirmHeldKeys(s.keyDown, s.swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
  confirmHeldKeys(s.keyDown, s.swallowKeyUp, kShiftKeys, systemKeyDown);
}

bool tableShortcutModifier(const HookState& s) {
  for (uint8_t vk : kShortcutModifierKeys) {
    if (s.keyDown[vk]) return true;
  }
  return false;
}

// The user's options for this key, with the front program's rule: no codes
// where the rule says so; letters are composed only in Vi.
TypingOptions currentOptions(const ForegroundRule& rule, bool vietnamese) {
  TypingOptions o;
  o.vniInput = optionVni.load(std::memory_order_relaxed) != 0;
  o.modernTone = optionModern.load(std::memory_order_relaxed) != 0;
  o.restoreEnglish = optionRestore.load(std::memory_order_relaxed) != 0;
  o.triggerCodes = !rule.noTemplates;
  o.composeLetters = vietnamese;
  return o;
}

bool inject(const KeyOutcome& out, bool guardSelection) {
  char16_t suffix[2];
  const std::size_t suffixLen = out.suffix != 0 ? encodeUtf16(out.suffix, suffix) : 0;
  return injectWordChange(out.oldWord.view(), out.newWord.view(),
                          {reinterpret_cast<const wchar_t*>(suffix), suffixLen}, guardSelection);
}

// The key itself, after an injection: sent behind it so that it cannot
// overtake the injected text.
void sendKeyAfter(DWORD vk) {
  InputBatch batch;
  addKey(batch, static_cast<WORD>(vk), false);
  addKey(batch, static_cast<WORD>(vk), true);
  sendBatch(batch);
}

LRESULT pass(int code, WPARAM message, LPARAM data) {
  return CallNextHookEx(nullptr, code, message, data);
}

// A key that reaches the application as the user typed it.
LRESULT passed(HookState& s, uint64_t now, int code, WPARAM message, LPARAM data) {
  s.passedTick = now;
  notePassedKey(s.otherIme, now);
  return pass(code, message, data);
}

LRESULT swallow(HookState& s, DWORD vk) {
  s.swallowKeyUp[vk] = 1;
  return 1;
}

// The word typed while the verdict was pending, replaced by its composed form.
bool correctUnconfirmedWord(HookState& s, const TypingOptions& options, bool guardSelection) {
  const KeyOutcome fix = confirmField(s.typing, options);
  return fix.inject && inject(fix, guardSelection);
}

void noticeVietnameseLayoutOnce(HookState& s) {
  if (s.layoutNoticeShown) return;
  s.layoutNoticeShown = true;
  postNotice(
      L"Bàn phím tiếng Việt của Windows đang bật nên Quillmar nhường phím. Nhấn Win+Space để chọn "
      L"bàn phím tiếng Anh, hoặc chuyển Quillmar sang En.");
}

LRESULT processKeyDown(HookState& s, int code, WPARAM message, LPARAM data,
                       const KBDLLHOOKSTRUCT& key) {
  const DWORD vk = key.vkCode;
  if (s.paste.pending.active) {
    cancelPaste(s.paste);
    resetWord(s.typing);
  }
  KeyDownFacts facts;
  const FocusRecord focus = captureFocus();
  const uint32_t generation = focusGeneration.load();
  const uint64_t tick = GetTickCount64();
  if (!(focus == s.lastFocus) || generation != s.lastFocusGeneration) {
    // Caps Lock pressed in an elevated window never reached this hook.
    if (focus.foreground != s.lastFocus.foreground && vk != VK_CAPITAL) {
      s.capsLock = systemCapsLock();
    }
    // The letter that opened a cell editor: its focus event belongs to the word.
    facts.focusChanged = !(s.adoptFocusAtNextKey && focus.foreground == s.lastFocus.foreground);
    s.lastFocus = focus;
    s.lastFocusGeneration = generation;
  }
  s.adoptFocusAtNextKey = false;
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(focus.foreground, nullptr));
  facts.shortcutModifier = tableShortcutModifier(s);
  const bool vietnamese = vietnameseMode.load() != 0;
  const bool otherKeyboard =
      isVietnameseLayout(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(layout)));
  if (vietnamese && otherKeyboard) noticeVietnameseLayoutOnce(s);
  // Rules per application: no codes in this program, or codes wanted in English mode too.
  const ForegroundRule rule = ruleFlagsFor(focus.foreground);
  const bool mayCompose = !facts.shortcutModifier && !otherKeyboard &&
                          keysReachComposer(vietnamese, optionCodesInEn.load() != 0, rule);
  const FieldCheck field = mayCompose ? checkField(focus) : FieldCheck{};
  facts.composing = field.verdict == FieldVerdict::yes;
  facts.pending = field.verdict == FieldVerdict::pending;
  const KeyGroup group = keyGroupOf(vk);
  const TypingOptions options = currentOptions(rule, vietnamese);
  // The reading came between two keys and nothing has put the word right yet.
  bool keyAfterCorrection = false;
  if (facts.composing && s.typing.unconfirmed && !facts.focusChanged) {
    keyAfterCorrection = correctUnconfirmedWord(s, options, field.guardSelection);
  }

  const KeyDownStep step = decideKeyDown(s.typing, facts, group);
  if (step == KeyDownStep::pass) {
    if (keyAfterCorrection) {
      sendKeyAfter(vk);
      return swallow(s, vk);
    }
    return passed(s, tick, code, message, data);
  }
  if (step == KeyDownStep::unconfirmedBackspace) {
    decideUnconfirmedBackspace(s.typing);
    return passed(s, tick, code, message, data);
  }
  if (step == KeyDownStep::backspace) {
    const KeyOutcome out = decideTypedKey(s.typing, options, TypedKind::backspace, 0);
    if (!out.swallow && !keyAfterCorrection) return pass(code, message, data);
    if (out.inject) inject(out, field.guardSelection);
    if (!out.swallow) sendKeyAfter(vk);
    return swallow(s, vk);
  }

  // The key state carries only Shift and our own Caps Lock toggle, so held
  // Ctrl/Alt never turn a letter into a control character.
  BYTE keyState[256] = {};
  if (held(s, VK_SHIFT) || held(s, VK_LSHIFT) || held(s, VK_RSHIFT)) keyState[VK_SHIFT] = 0x80;
  keyState[VK_CAPITAL] = s.capsLock;
  wchar_t buffer[8];
  const int n = ToUnicodeEx(vk, key.scanCode, keyState, buffer, 8, 4, layout);
  const char32_t ch = n == 1 ? buffer[0] : 0;

  if (step == KeyDownStep::unconfirmedTranslate) {
    const KeyOutcome out = decideUnconfirmedKey(s.typing, options, group, n, ch);
    if (out.staleInput) requestReading();
    if (s.typing.unconfirmed && group == KeyGroup::wordKey) {
      s.letterTick = tick;
      s.letterForeground = focus.foreground;
    }
    return passed(s, tick, code, message, data);
  }

  const KeyOutcome out = decideTranslatedKey(s.typing, options, group, n, ch);
  if (out.staleInput) requestReading();
  if (out.triggerEnd) {
    std::u16string codeText;
    for (char32_t c : out.trigger) codeText.push_back(static_cast<char16_t>(c));
    if (expandTrigger(codeText)) {
      resetWord(s.typing);
      return swallow(s, vk);
    }
  }
  if (!out.swallow) {
    if (keyAfterCorrection) {
      sendKeyAfter(vk);
      return swallow(s, vk);
    }
    if (group == KeyGroup::wordKey && !s.typing.composer.rawKeys.empty()) {
      s.letterTick = tick;
      s.letterForeground = focus.foreground;
    }
    return passed(s, tick, code, message, data);
  }
  if ((inject(out, field.guardSelection) && out.keyAfter) || (keyAfterCorrection && !out.inject)) {
    sendKeyAfter(vk);
  }
  return swallow(s, vk);
}

InjectedKind injectedKind(const KBDLLHOOKSTRUCT& key) {
  if (key.vkCode == VK_BACK) return InjectedKind::backspace;
  if (key.vkCode == VK_PACKET) return InjectedKind::unicode;
  return InjectedKind::other;
}

// Another program's key. Its text is not ours: the word is abandoned.
void onInjectedKeyDown(HookState& s, const KBDLLHOOKSTRUCT& key, DWORD now) {
  // Another program's keys may press a hotkey too; its modifiers are not in
  // the key-down table.
  if (isHotkeyKey(key.vkCode)) {
    s.hotkeyPress = {
        key.vkCode, now,
        (GetAsyncKeyState(VK_CONTROL) & 0x8000) && (GetAsyncKeyState(VK_MENU) & 0x8000)};
  }
  // An on-screen keyboard or a macro tool may toggle Caps Lock for the user.
  if (key.vkCode == VK_CAPITAL) s.capsLock ^= 1;
  if (noteInjectedKey(s.otherIme, injectedKind(key), GetTickCount64())) {
    postNotice(
        L"Có vẻ một bộ gõ tiếng Việt khác đang chạy cùng Quillmar, nên chữ có thể bị gõ hai lần. "
        L"Hãy tắt bộ gõ kia, hoặc chuyển Quillmar sang En.");
  }
  abandonWord(s.typing);
  cancelPaste(s.paste);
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
    if (down) onInjectedKeyDown(s, key, now);
    return pass(code, message, data);
  }
  if (down) dropReleasedModifiers(s);
  const bool wasHeld = s.keyDown[key.vkCode] != 0;
  s.keyDown[key.vkCode] = down ? 1 : 0;
  if (!down) {
    if (s.swallowKeyUp[key.vkCode]) {
      s.swallowKeyUp[key.vkCode] = 0;
      return 1;
    }
    return pass(code, message, data);
  }
  if (key.vkCode == VK_CAPITAL && !wasHeld) s.capsLock ^= 1;
  if (isHotkeyKey(key.vkCode)) {
    const bool ctrl = held(s, VK_LCONTROL) || held(s, VK_RCONTROL) || held(s, VK_CONTROL);
    const bool alt = held(s, VK_LMENU) || held(s, VK_RMENU) || held(s, VK_MENU);
    s.hotkeyPress = {key.vkCode, now, ctrl && alt};
  }
  return processKeyDown(s, code, message, data, key);
}

LRESULT onMouse(HookState& s, int code, WPARAM message, LPARAM data) {
  if (code >= 0 && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                    message == WM_MBUTTONDOWN || message == WM_MOUSEWHEEL)) {
    resetWord(s.typing);
    cancelPaste(s.paste);
    requestReading();
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void onFocusEvent(HookState& s, HWND window, LONG objectId, LONG childId, DWORD thread) {
  if (!focusEventCounts(thread, GetWindowThreadProcessId(GetForegroundWindow(), nullptr))) return;
  const FocusRecord now = captureFocus();
  noticeIfForegroundElevated(now.foreground);
  if (window == s.lastEventWindow && objectId == s.lastEventObject && childId == s.lastEventChild &&
      now == s.lastFocus) {
    return;
  }
  s.lastEventWindow = window;
  s.lastEventObject = objectId;
  s.lastEventChild = childId;
  const bool byLetter =
      focusMovedByLetter(s.letterTick, GetTickCount64(), now.foreground == s.letterForeground);
  s.letterTick = 0;
  focusMovedDuringWord(s.typing, byLetter);
  requestReading();
  focusGeneration.fetch_add(1);
  // The word goes on in the editor the letter opened: its next key is no
  // focus change (the focus window may not be updated yet at this event).
  if (s.typing.unconfirmed) {
    adoptFocus(s, now);
    s.adoptFocusAtNextKey = true;
  }
  cancelPaste(s.paste);
}

void settleUnconfirmedWord(HookState& s) {
  if (!s.typing.unconfirmed) return;
  const FocusRecord focus = captureFocus();
  // The next key sees the change and resets the word.
  if (!(focus == s.lastFocus) || focusGeneration.load() != s.lastFocusGeneration) return;
  const FieldCheck field = checkField(focus);
  if (field.verdict == FieldVerdict::pending) return;
  if (field.verdict == FieldVerdict::no || !vietnameseMode.load()) {
    resetWord(s.typing);  // its keys are in the field as typed, which is right there
    return;
  }
  // Backspaces under a held Ctrl would erase whole words; a key let through a
  // moment ago may still be on its way into the application. The next key
  // or tick settles it then.
  if (tableShortcutModifier(s) || !mayCorrectBetweenKeys(s.passedTick, GetTickCount64())) return;
  const TypingOptions options = currentOptions(ruleFlagsFor(focus.foreground), true);
  correctUnconfirmedWord(s, options, field.guardSelection);
}

void adoptFocus(HookState& s, const FocusRecord& record) {
  s.lastFocus = record;
  s.lastFocusGeneration = focusGeneration.load();
}

void seedKeyboardState(HookState& s) {
  s.capsLock = systemCapsLock();
  resyncKeyTable(s.keyDown, s.swallowKeyUp, systemKeyDown);
}

void resyncAfterSessionChange(HookState& s) {
  seedKeyboardState(s);
  resetWord(s.typing);
  cancelPaste(s.paste);
}

// A held entry counts only while the system agrees: its key-up may have gone
// to the secure desktop or an elevated window.
bool userHoldsModifiers(HookState& s) {
  const bool shortcut =
      confirmHeldKeys(s.keyDown, s.swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
  const bool shift = confirmHeldKeys(s.keyDown, s.swallowKeyUp, kShiftKeys, systemKeyDown);
  return shortcut || shift;
}

HotkeyPress takeHotkeyPress(HookState& s) {
  const HotkeyPress press = s.hotkeyPress;
  s.hotkeyPress = {};
  return press;
}

}  // namespace quillmar
