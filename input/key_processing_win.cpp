#include "input/key_processing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/key_decision.h"
#include "engine/word_change.h"
#include "input/app_rule_gate.h"
#include "input/hook_thread.h"
#include "input/injection.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// Hook thread only.
TypingState typing;
KeyTable keyDown{};
KeyTable swallowKeyUp{};
uint8_t capsLock = 0;
FocusRecord lastFocus;
uint32_t lastFocusGeneration = 0;
HotkeyPress hotkeyPress;

bool held(int vk) { return keyDown[static_cast<std::size_t>(vk)] != 0; }

bool systemKeyDown(uint8_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

uint8_t systemCapsLock() { return (GetKeyState(VK_CAPITAL) & 1) ? 1 : 0; }

// Before a key-down is recorded: modifiers whose key-up no hook saw are
// dropped. Asking after recording would drop the key itself, which the
// system marks down only once the hooks have passed it.
void dropReleasedModifiers() {
  confirmHeldKeys(keyDown, swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
  confirmHeldKeys(keyDown, swallowKeyUp, kShiftKeys, systemKeyDown);
}

bool tableShortcutModifier() {
  for (uint8_t vk : kShortcutModifierKeys) {
    if (keyDown[vk]) return true;
  }
  return false;
}

TypingOptions currentOptions() {
  TypingOptions o;
  o.vniInput = optionVni.load(std::memory_order_relaxed) != 0;
  o.modernTone = optionModern.load(std::memory_order_relaxed) != 0;
  o.restoreEnglish = optionRestore.load(std::memory_order_relaxed) != 0;
  o.triggerCodes = true;
  return o;
}

bool inject(const KeyOutcome& out) {
  char16_t suffix[2];
  const std::size_t suffixLen = out.suffix != 0 ? encodeUtf16(out.suffix, suffix) : 0;
  return injectWordChange(out.oldWord.view(), out.newWord.view(),
                          {reinterpret_cast<const wchar_t*>(suffix), suffixLen});
}

LRESULT pass(int code, WPARAM message, LPARAM data) {
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT swallow(DWORD vk) {
  swallowKeyUp[vk] = 1;
  return 1;
}

LRESULT processKeyDown(int code, WPARAM message, LPARAM data, const KBDLLHOOKSTRUCT& key) {
  const DWORD vk = key.vkCode;
  if (pastePending()) {
    cancelPendingPaste();
    resetTypingWord();
  }
  KeyDownFacts facts;
  const FocusRecord focus = captureFocus();
  const uint32_t generation = focusGeneration.load();
  if (!(focus == lastFocus) || generation != lastFocusGeneration) {
    // Caps Lock pressed in an elevated window never reached this hook.
    if (focus.foreground != lastFocus.foreground && vk != VK_CAPITAL) capsLock = systemCapsLock();
    facts.focusChanged = true;
    lastFocus = focus;
    lastFocusGeneration = generation;
  }
  facts.shortcutModifier = tableShortcutModifier();
  // Rules per application: no codes in this program, or codes wanted in English mode too.
  const ForegroundRule rule = ruleFlagsFor(focus.foreground);
  const bool vietnamese = vietnameseMode.load() != 0;
  facts.composing = !facts.shortcutModifier &&
                    keysReachComposer(vietnamese, optionCodesInEn.load() != 0, rule) &&
                    acceptsComposition(focus);
  const KeyGroup group = keyGroupOf(vk);
  TypingOptions options = currentOptions();
  options.triggerCodes = !rule.noTemplates;
  options.composeLetters = vietnamese;

  switch (decideKeyDown(typing, facts, group)) {
    case KeyDownStep::pass:
      return pass(code, message, data);
    case KeyDownStep::backspace: {
      const KeyOutcome out = decideTypedKey(typing, options, TypedKind::backspace, 0);
      if (!out.swallow) return pass(code, message, data);
      inject(out);
      return swallow(vk);
    }
    case KeyDownStep::translate:
      break;
  }

  // The key state carries only Shift and our own Caps Lock toggle, so held
  // Ctrl/Alt never turn a letter into a control character.
  BYTE state[256] = {};
  if (held(VK_SHIFT) || held(VK_LSHIFT) || held(VK_RSHIFT)) state[VK_SHIFT] = 0x80;
  state[VK_CAPITAL] = capsLock;
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(focus.foreground, nullptr));
  wchar_t buffer[8];
  const int n = ToUnicodeEx(vk, key.scanCode, state, buffer, 8, 4, layout);
  const KeyOutcome out = decideTranslatedKey(typing, options, group, n, n == 1 ? buffer[0] : 0);
  if (out.staleInput) markInputStateStale();
  if (out.triggerEnd) {
    std::u16string codeText;
    for (char32_t c : out.trigger) codeText.push_back(static_cast<char16_t>(c));
    if (expandTrigger(codeText)) {
      resetTypingWord();
      return swallow(vk);
    }
    return pass(code, message, data);
  }
  if (!out.swallow) return pass(code, message, data);
  if (inject(out) && out.keyAfter) {
    InputBatch batch;
    addKey(batch, static_cast<WORD>(vk), false);
    addKey(batch, static_cast<WORD>(vk), true);
    sendBatch(batch);
  }
  return swallow(vk);
}

}  // namespace

void resetTypingWord() { resetWord(typing); }

void abandonWordForFocusChange() { abandonWord(typing); }

FocusRecord lastKeyFocus() { return lastFocus; }

void storeLastKeyFocus(const FocusRecord& record) {
  lastFocus = record;
  lastFocusGeneration = focusGeneration.load();
}

void seedKeyboardState() {
  capsLock = systemCapsLock();
  resyncKeyTable(keyDown, swallowKeyUp, systemKeyDown);
}

void resyncAfterSessionChange() {
  seedKeyboardState();
  resetWord(typing);
  cancelPendingPaste();
}

// A held entry counts only while the system agrees: its key-up may have gone
// to the secure desktop or an elevated window.
bool shortcutModifierHeld() {
  return confirmHeldKeys(keyDown, swallowKeyUp, kShortcutModifierKeys, systemKeyDown);
}

bool shiftHeld() { return confirmHeldKeys(keyDown, swallowKeyUp, kShiftKeys, systemKeyDown); }

HotkeyPress takeHotkeyPress() {
  const HotkeyPress press = hotkeyPress;
  hotkeyPress = {};
  return press;
}

LRESULT CALLBACK keyboardProc(int code, WPARAM message, LPARAM data) noexcept {
  const DWORD now = GetTickCount();
  lastHookedInputTick.store(now, std::memory_order_relaxed);
  try {
    if (code < 0) return pass(code, message, data);
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (key.vkCode > 255) return pass(code, message, data);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (key.flags & LLKHF_INJECTED) {
      if (key.dwExtraInfo == injectionMarker) return pass(code, message, data);
      // Another program's keys may press a hotkey too; its modifiers are not in
      // the key-down table.
      if (down && isHotkeyKey(key.vkCode)) {
        hotkeyPress = {
            key.vkCode, now,
            (GetAsyncKeyState(VK_CONTROL) & 0x8000) && (GetAsyncKeyState(VK_MENU) & 0x8000)};
      }
      // Another program typed: the text before the caret is no longer ours.
      abandonWord(typing);
      cancelPendingPaste();
      return pass(code, message, data);
    }
    if (down) dropReleasedModifiers();
    const bool wasHeld = keyDown[key.vkCode] != 0;
    keyDown[key.vkCode] = down ? 1 : 0;
    if (!down) {
      if (swallowKeyUp[key.vkCode]) {
        swallowKeyUp[key.vkCode] = 0;
        return 1;
      }
      return pass(code, message, data);
    }
    if (key.vkCode == VK_CAPITAL && !wasHeld) capsLock ^= 1;
    if (isHotkeyKey(key.vkCode)) {
      const bool ctrl = held(VK_LCONTROL) || held(VK_RCONTROL) || held(VK_CONTROL);
      const bool alt = held(VK_LMENU) || held(VK_RMENU) || held(VK_MENU);
      hotkeyPress = {key.vkCode, now, ctrl && alt};
    }
    return processKeyDown(code, message, data, key);
  } catch (...) {
    return CallNextHookEx(nullptr, code, message, data);
  }
}

LRESULT CALLBACK mouseProc(int code, WPARAM message, LPARAM data) noexcept {
  lastHookedInputTick.store(GetTickCount(), std::memory_order_relaxed);
  if (code >= 0 && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                    message == WM_MBUTTONDOWN || message == WM_MOUSEWHEEL)) {
    resetTypingWord();
    cancelPendingPaste();
    markInputStateStale();
  }
  return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace quillmar
