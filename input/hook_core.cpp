#include "input/hook_core.h"

#include "engine/word_change.h"

namespace quillmar {
namespace {

constexpr uint16_t kBackspace = 0x08;

bool held(const HookCore& c, uint32_t vk) { return c.keyDown[vk & 0xFF] != 0; }

void endBatch(HookActions& a) {
  if (a.ends.empty() ? !a.keys.empty() : a.ends.back() != a.keys.size()) {
    a.ends.push_back(a.keys.size());
  }
}

void addUnit(HookActions& a, char16_t unit) {
  a.keys.push_back({0, 0, unit, false, false});
  a.keys.push_back({0, 0, unit, true, false});
}

// oldWord replaced by newWord before the caret, then `suffix`: one batch.
void addWordChange(HookActions& a, const KeyOutcome& out, bool guardSelection) {
  thread_local WordChange change;
  char16_t suffix[2];
  const std::size_t suffixLen = out.suffix != 0 ? encodeUtf16(out.suffix, suffix) : 0;
  computeWordChange(out.oldWord.view(), out.newWord.view(), {suffix, suffixLen}, change,
                    guardSelection);
  if (change.guardFirst) addUnit(a, kSelectionGuard);
  for (uint32_t i = 0; i < change.backspaces; ++i) {
    a.keys.push_back({kBackspace, 0, 0, false, false});
    a.keys.push_back({kBackspace, 0, 0, true, false});
  }
  for (char16_t unit : change.units) addUnit(a, unit);
  endBatch(a);
}

// The user's key, sent again behind an injection so that it cannot overtake
// the injected text: only its key-down, with its scan code and extended flag;
// the key-up the user makes passes on its own, and held modifiers stay held.
void resendKey(HookCore& c, const KeyFacts& f, HookActions& a) {
  a.keys.push_back({static_cast<uint16_t>(f.vk), f.scan, 0, false, f.extended});
  endBatch(a);
  a.swallow = true;
  c.swallowKeyUp[f.vk & 0xFF] = 0;
}

void passKey(HookCore& c, const KeyFacts& f, HookActions& a) {
  a.swallow = false;
  c.swallowKeyUp[f.vk & 0xFF] = 0;  // an auto-repeat that passes: its key-up passes too
  c.passedTick = f.tick;
  notePassedKey(c.otherIme, f.tick);
}

void swallowKey(HookCore& c, const KeyFacts& f, HookActions& a) {
  a.swallow = true;
  c.swallowKeyUp[f.vk & 0xFF] = 1;
}

TypingOptions optionsFor(const HookSettings& s, const ForegroundRule& rule, bool vietnamese) {
  TypingOptions o;
  o.vniInput = s.vni;
  o.modernTone = s.modernTone;
  o.restoreEnglish = s.restoreEnglish;
  o.triggerCodes = !rule.noTemplates;
  o.composeLetters = vietnamese;
  return o;
}

void noteLetter(HookCore& c, const KeyFacts& f) {
  c.letterTick = f.tick;
  c.letterForeground = f.focus.foreground;
}

// The verdict the key is decided on: the rule of a program just brought to
// the front is not published yet, so its mode may still change.
FieldVerdict verdictOf(const KeyFacts& f) {
  if (!f.ruleKnown && f.field.verdict == FieldVerdict::yes) return FieldVerdict::pending;
  return f.field.verdict;
}

void decideTranslated(HookCore& c, const KeyFacts& f, KeyGroup group, const TypingOptions& options,
                      bool keyAfterCorrection, HookActions& a) {
  const KeyOutcome out = decideTranslatedKey(c.typing, options, group, f.count, f.ch);
  if (out.staleInput) a.requestReading = a.afterInput = true;
  if (out.triggerEnd) {
    a.expandTrigger = true;
    a.trigger.clear();
    for (char32_t ch : out.trigger) appendUtf16(a.trigger, ch);
    return;  // afterExpansion decides the key
  }
  if (!out.swallow) {
    if (keyAfterCorrection) {
      resendKey(c, f, a);
      return;
    }
    if (group == KeyGroup::wordKey && !c.typing.composer.rawKeys.empty()) noteLetter(c, f);
    passKey(c, f, a);
    return;
  }
  if (out.inject) addWordChange(a, out, f.field.guardSelection);
  if ((out.inject && out.keyAfter) || (keyAfterCorrection && !out.inject)) {
    resendKey(c, f, a);
    return;
  }
  swallowKey(c, f, a);
}

// The field holds nothing but the word's letters as typed, or nothing yet
// (the editor gets the letter after the focus): no text of its own can be
// erased by a correction.
bool holdsOnlyTypedLetters(const TypingState& t, std::u16string_view text) {
  const Word& keys = t.unconfirmed ? t.unconfirmedKeys : t.composer.rawKeys;
  if (keys.len == 0) return false;
  if (text.empty()) return true;
  std::u16string typed;
  for (char32_t ch : keys.view()) appendUtf16(typed, ch);
  return typed == text;
}

}  // namespace

void HookActions::clear() {
  swallow = false;
  cancelPaste = false;
  requestReading = false;
  afterInput = false;
  bumpGeneration = false;
  expandTrigger = false;
  trigger.clear();
  notice = HookNotice::none;
  keys.clear();
  ends.clear();
}

void recordPhysicalKeyDown(HookCore& c, uint32_t vk, uint32_t tick32) {
  const bool wasHeld = held(c, vk);
  c.keyDown[vk & 0xFF] = 1;
  if (vk == 0x14 && !wasHeld) c.capsLock ^= 1;  // VK_CAPITAL; auto-repeat does not count
  if (isHotkeyKey(vk)) {
    const bool ctrl = held(c, 0xA2) || held(c, 0xA3) || held(c, 0x11);
    const bool alt = held(c, 0xA4) || held(c, 0xA5) || held(c, 0x12);
    c.hotkeyPress = {vk, tick32, ctrl && alt};
  }
}

bool shiftHeld(const HookCore& c) {
  for (uint8_t vk : kShiftKeys) {
    if (c.keyDown[vk]) return true;
  }
  return false;
}

bool shortcutModifierHeld(const HookCore& c) {
  for (uint8_t vk : kShortcutModifierKeys) {
    if (c.keyDown[vk]) return true;
  }
  return false;
}

bool capsLockMayBeStale(const HookCore& c, uint64_t foreground, uint32_t vk) {
  return foreground != c.lastFocus.foreground && vk != 0x14;
}

bool mayComposeKey(const HookCore& c, const KeyFacts& f) {
  return !shortcutModifierHeld(c) && !f.otherKeyboard &&
         keysReachComposer(f.vietnamese, f.settings.codesInEn, f.rule);
}

void decidePhysicalKeyDown(HookCore& c, const KeyFacts& f, HookActions& a) {
  if (f.pastePending) {
    a.cancelPaste = true;
    resetWord(c.typing);
  }
  KeyDownFacts facts;
  if (!(f.focus == c.lastFocus) || f.generation != c.lastFocusGeneration) {
    // The letter that opened a cell editor: its focus event belongs to the word.
    facts.focusChanged = !(c.adoptFocusAtNextKey && f.focus.foreground == c.lastFocus.foreground);
    // A newly focused field has no word to continue: a foreign word typed
    // elsewhere (menu letters, type-ahead in a list) ends here.
    if (facts.focusChanged && !c.foreignFromFocusMove) c.typing.foreignWord = false;
    c.lastFocus = f.focus;
    c.lastFocusGeneration = f.generation;
  }
  c.adoptFocusAtNextKey = false;
  if (!c.typing.foreignWord) c.foreignFromFocusMove = false;
  facts.shortcutModifier = shortcutModifierHeld(c);
  if (f.vietnamese && f.otherKeyboard && !c.layoutNoticeShown) {
    c.layoutNoticeShown = true;
    a.notice = HookNotice::vietnameseLayout;
  }
  const FieldVerdict verdict = mayComposeKey(c, f) ? verdictOf(f) : FieldVerdict::no;
  facts.composing = verdict == FieldVerdict::yes;
  facts.pending = verdict == FieldVerdict::pending;
  const KeyGroup group = keyGroupOf(f.vk);
  // Tab and Enter may move the focus whatever this program does with them:
  // in a foreign word, in English mode, in a field it does not type into.
  if (group == KeyGroup::tab || group == KeyGroup::enter) a.requestReading = a.afterInput = true;
  const TypingOptions options = optionsFor(f.settings, f.rule, f.vietnamese);
  // The reading came between two keys and nothing has put the word right yet.
  bool keyAfterCorrection = false;
  if (facts.composing && c.typing.unconfirmed && !facts.focusChanged) {
    const KeyOutcome fix =
        confirmField(c.typing, options, f.textRead ? &f.textBeforeCaret : nullptr);
    if (fix.inject) {
      addWordChange(a, fix, f.field.guardSelection);
      keyAfterCorrection = true;
    }
  }

  const KeyDownStep step = decideKeyDown(c.typing, facts, group);
  switch (step) {
    case KeyDownStep::pass:
      if (keyAfterCorrection) {
        resendKey(c, f, a);
      } else {
        passKey(c, f, a);
      }
      return;
    case KeyDownStep::unconfirmedBackspace:
      decideUnconfirmedBackspace(c.typing);
      passKey(c, f, a);
      return;
    case KeyDownStep::backspace: {
      const KeyOutcome out = decideTypedKey(c.typing, options, TypedKind::backspace, 0);
      if (out.inject) addWordChange(a, out, f.field.guardSelection);
      if (out.swallow) {
        swallowKey(c, f, a);
      } else if (keyAfterCorrection) {
        resendKey(c, f, a);
      } else {
        passKey(c, f, a);
      }
      return;
    }
    case KeyDownStep::unconfirmedTranslate: {
      const KeyOutcome out = decideUnconfirmedKey(c.typing, options, group, f.count, f.ch);
      if (out.staleInput) a.requestReading = a.afterInput = true;
      if (c.typing.unconfirmed && group == KeyGroup::wordKey) noteLetter(c, f);
      passKey(c, f, a);
      return;
    }
    case KeyDownStep::translate:
      decideTranslated(c, f, group, options, keyAfterCorrection, a);
      return;
  }
}

void afterExpansion(HookCore& c, const KeyFacts& f, bool expanded, HookActions& a) {
  a.expandTrigger = false;
  if (expanded) {
    resetWord(c.typing);
    swallowKey(c, f, a);
    return;
  }
  // A correction went out just before: the space follows it.
  if (!a.keys.empty()) {
    resendKey(c, f, a);
    return;
  }
  passKey(c, f, a);
}

bool decideKeyUp(HookCore& c, uint32_t vk) {
  c.keyDown[vk & 0xFF] = 0;
  if (!c.swallowKeyUp[vk & 0xFF]) return false;
  c.swallowKeyUp[vk & 0xFF] = 0;
  return true;
}

void decideInjectedKeyDown(HookCore& c, const InjectedFacts& f, HookActions& a) {
  // Another program's keys may press a hotkey too; its modifiers are not in
  // the key-down table.
  if (isHotkeyKey(f.vk)) c.hotkeyPress = {f.vk, f.tick32, f.ctrlAltHeld};
  // An on-screen keyboard or a macro tool may toggle Caps Lock for the user.
  if (f.vk == 0x14) c.capsLock ^= 1;
  const InjectedKind kind = f.vk == kBackspace ? InjectedKind::backspace
                            : f.vk == 0xE7     ? InjectedKind::unicode  // VK_PACKET
                                               : InjectedKind::other;
  if (noteInjectedKey(c.otherIme, kind, f.tick)) a.notice = HookNotice::otherInputMethod;
  abandonWord(c.typing);
  a.cancelPaste = true;
}

void decideMouseClick(HookCore& c, HookActions& a) {
  resetWord(c.typing);
  a.cancelPaste = true;
  a.requestReading = a.afterInput = true;
}

bool focusMayTakeWord(const HookCore& c, const FocusEventFacts& f) {
  return f.counts &&
         focusMovedByLetter(c.letterTick, f.tick, f.now.foreground == c.letterForeground);
}

namespace {

// A counted focus move, told by either source.
void focusMoved(HookCore& c, const FocusEventFacts& f, HookActions& a) {
  const bool byLetter =
      focusMayTakeWord(c, f) && f.textRead && holdsOnlyTypedLetters(c.typing, f.text);
  c.letterTick = 0;
  // A word carried over by an earlier focus move does not go on in a third field.
  if (c.foreignFromFocusMove) c.typing.foreignWord = false;
  c.foreignFromFocusMove = false;
  const bool wasForeign = c.typing.foreignWord;
  focusMovedDuringWord(c.typing, byLetter);
  if (c.typing.foreignWord && !wasForeign) c.foreignFromFocusMove = true;
  a.requestReading = true;
  a.bumpGeneration = true;
  a.cancelPaste = true;
  // The word goes on in the editor the letter opened: its next key is no
  // focus change (the focus window may not be updated yet at this event).
  if (c.typing.unconfirmed) {
    adoptFocus(c, f.now, f.generation + 1);
    c.adoptFocusAtNextKey = true;
  }
}

}  // namespace

void decideFocusEvent(HookCore& c, const FocusEventFacts& f, HookActions& a) {
  if (!f.counts) return;
  if (f.window == c.lastEventWindow && f.objectId == c.lastEventObject &&
      f.childId == c.lastEventChild && f.now == c.lastFocus) {
    return;
  }
  c.lastEventWindow = f.window;
  c.lastEventObject = f.objectId;
  c.lastEventChild = f.childId;
  c.lastEventTick = f.tick;
  focusMoved(c, f, a);
}

KnownFocus knownFocus(const HookCore& c, const AutomationFocusFacts& f) {
  KnownFocus k;
  k.pasteBegan = f.pasteBegan;
  k.keyFocus = static_cast<uint32_t>(c.lastFocus.focus);
  k.verdictWindow = f.verdictWindow;
  k.verdictElement = f.verdictElement;
  k.element = c.automationElement;
  k.win32Window = static_cast<uint32_t>(c.lastEventWindow);
  k.win32Tick = c.lastEventTick;
  k.focusWindow = static_cast<uint32_t>(f.move.now.focus);
  return k;
}

AutomationFocusCount decideAutomationFocusEvent(HookCore& c, const AutomationFocusFacts& f,
                                                HookActions& a) {
  const AutomationFocusCount count = countAutomationFocus(f.event, knownFocus(c, f));
  if (count == AutomationFocusCount::ownProcess || count == AutomationFocusCount::beforePaste) {
    return count;
  }
  // Whether told first by Win32 or already known, this element has the focus now.
  if (f.event.element != 0) c.automationElement = f.event.element;
  if (count == AutomationFocusCount::move) focusMoved(c, f.move, a);
  return count;
}

void decideSettle(HookCore& c, const SettleFacts& f, HookActions& a) {
  if (!c.typing.unconfirmed) return;
  // The next key sees the change and resets the word.
  if (!(f.focus == c.lastFocus) || f.generation != c.lastFocusGeneration) return;
  if (f.field.verdict == FieldVerdict::pending) return;
  if (f.field.verdict == FieldVerdict::no || !f.vietnamese) {
    resetWord(c.typing);  // its keys are in the field as typed, which is right there
    return;
  }
  if (!f.ruleKnown) return;  // the program's mode may still change
  // Backspaces under a held Ctrl would erase whole words; a key let through a
  // moment ago may still be on its way into the application. The next key
  // or tick settles it then.
  if (f.shortcutHeld || !mayCorrectBetweenKeys(c.passedTick, f.tick)) return;
  const KeyOutcome fix = confirmField(c.typing, optionsFor(f.settings, f.rule, true),
                                      f.textRead ? &f.textBeforeCaret : nullptr);
  if (fix.inject) addWordChange(a, fix, f.field.guardSelection);
}

bool actionsErase(const HookActions& a) {
  for (const OutKey& k : a.keys) {
    if (k.vk == kBackspace) return true;
  }
  return false;
}

void fieldFullAtKey(HookCore& c, const KeyFacts& f, HookActions& a) {
  a.keys.clear();
  a.ends.clear();
  a.expandTrigger = false;
  abandonWord(c.typing);
  passKey(c, f, a);
}

void fieldFullAtSettle(HookCore& c, HookActions& a) {
  a.keys.clear();
  a.ends.clear();
  abandonWord(c.typing);
}

bool keysAwaitConfirmation(const HookCore& c, FieldVerdict verdict) {
  return c.typing.unconfirmed && !c.typing.unconfirmedKeys.empty() && verdict == FieldVerdict::yes;
}

void adoptFocus(HookCore& c, const WindowPair& focus, uint32_t generation) {
  c.lastFocus = focus;
  c.lastFocusGeneration = generation;
}

void hooksReinstalled(HookCore& c) { abandonWord(c.typing); }

}  // namespace quillmar
