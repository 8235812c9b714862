#include "engine/key_decision.h"

#include <algorithm>
#include <string>

#include "engine/word_change.h"

namespace quillmar {
namespace {

bool isAsciiLetter(char32_t ch) { return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z'); }
bool isDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// "dd" typed right after a number is the đồng sign, not a failed syllable:
// 150.000dd -> 150.000đ even with the English restore on. In VNI the digits
// belong to the word: 150.000d9 ends the word "000d9" shown as "000đ".
bool isPriceSign(const TypingState& state, const TypingOptions& options) {
  const Composer& c = state.composer;
  const std::size_t n = c.rawKeys.size();
  if (n < 2 || (c.rawKeys[n - 2] | 0x20) != U'd' || c.word.size() != n - 1) return false;
  if (c.word[n - 2] != U'đ' && c.word[n - 2] != U'Đ') return false;
  if (!options.vniInput) return state.priceWord && n == 2 && (c.rawKeys[1] | 0x20) == U'd';
  if (n < 3 || c.rawKeys[n - 1] != U'9') return false;
  for (std::size_t i = 0; i + 2 < n; ++i)
    if (!isDigit(c.rawKeys[i]) || c.word[i] != c.rawKeys[i]) return false;
  return true;
}

// Ends the word with the restore rule; injects only when the text must change.
void endWord(TypingState& state, const TypingOptions& options, KeyOutcome& out) {
  out.oldWord = state.composer.word;
  const bool price = isPriceSign(state, options);
  out.newWord = finishWord(state.composer);
  if (price) out.newWord = out.oldWord;
  state.priceWord = false;
  state.trigger.clear();
  if (!(out.newWord == out.oldWord)) {
    out.inject = true;
    out.swallow = true;
  }
}

bool isWordLetter(char32_t ch, const TypingOptions& options) {
  return isAsciiLetter(ch) || (options.vniInput && isDigit(ch));
}

// ";" starts a trigger code, letters, digits and "_" extend it, Space ends it
// (`triggerEnd`), anything else drops it. False when the key is not part of one.
bool followTrigger(TypingState& state, const TypingOptions& options, char32_t ch, KeyOutcome& out) {
  if (options.triggerCodes && ch == U';') {
    resetWord(state);
    state.trigger.push_back(ch);
    return true;
  }
  if (state.trigger.empty()) return false;
  if (isAsciiLetter(ch) || isDigit(ch) || ch == U'_') {
    if (state.trigger.full()) {
      state.trigger.clear();
    } else {
      state.trigger.push_back(ch);
    }
  } else if (ch == U' ') {
    out.triggerEnd = true;
    out.trigger = state.trigger;
    state.trigger.clear();
  } else {
    state.trigger.clear();
  }
  return true;
}

}  // namespace

void resetWord(TypingState& state) {
  reset(state.composer);
  state.trigger.clear();
  state.unconfirmed = false;
  state.unconfirmedKeys.clear();
  state.unconfirmedWordStart = 0;
  state.afterDigit = false;
  state.priceWord = false;
}

namespace {

constexpr char32_t kBackspaceKey = 0x08;

// One more key that passed as typed while the field was not confirmed; past
// one word's length nothing is corrected and the rest of the word passes.
void keepUnconfirmed(TypingState& state, char32_t key) {
  if (!state.unconfirmed) {
    resetWord(state);
    state.unconfirmed = true;
  }
  if (key == kBackspaceKey && state.unconfirmedWordStart != 0 &&
      state.unconfirmedKeys.size() == state.unconfirmedWordStart) {
    // Back into a finished word, which only a reading of the field could vouch for.
    resetWord(state);
    state.foreignWord = true;
    return;
  }
  if (state.unconfirmedKeys.full()) {
    resetWord(state);
    state.foreignWord = true;
    return;
  }
  state.unconfirmedKeys.push_back(key);
  if (key != kBackspaceKey && !isAsciiLetter(key) && !isDigit(key)) {
    state.unconfirmedWordStart = static_cast<uint8_t>(state.unconfirmedKeys.size());
  }
}

// What an edit box shows after an injected change: the old word's tail
// erased, the new one's typed, then the suffix.
void applyChange(std::u32string& text, const KeyOutcome& out) {
  std::size_t p = 0;
  while (p < out.oldWord.size() && p < out.newWord.size() && out.oldWord[p] == out.newWord[p]) ++p;
  for (std::size_t i = p; i < out.oldWord.size() && !text.empty(); ++i) text.pop_back();
  text.append(out.newWord.view().substr(p));
  if (out.suffix != 0) text.push_back(out.suffix);
}

}  // namespace

void abandonWord(TypingState& state) {
  if (!state.composer.rawKeys.empty() || !state.unconfirmedKeys.empty()) state.foreignWord = true;
  resetWord(state);
}

KeyGroup keyGroupOf(uint32_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return KeyGroup::wordKey;
  switch (vk) {
    case 0x08:
      return KeyGroup::backspace;
    case 0x09:
      return KeyGroup::tab;
    case 0x0D:
      return KeyGroup::enter;
    case 0x20:
      return KeyGroup::space;
    case 0x10:  // VK_SHIFT
    case 0xA0:  // VK_LSHIFT
    case 0xA1:  // VK_RSHIFT
      return KeyGroup::shift;
    case 0x1B:  // Escape
    case 0x2E:  // Delete
      return KeyGroup::navigation;
    default:
      break;
  }
  if (vk >= 0x21 && vk <= 0x28) return KeyGroup::navigation;  // Page Up .. Down arrow
  if (vk >= 0x70 && vk <= 0x87) return KeyGroup::navigation;  // F1 .. F24
  return KeyGroup::other;
}

KeyDownStep decideKeyDown(TypingState& state, const KeyDownFacts& facts, KeyGroup group) {
  if (facts.focusChanged) resetWord(state);
  if (facts.shortcutModifier) {
    resetWord(state);
    return KeyDownStep::pass;
  }
  const bool endsForeign =
      group == KeyGroup::tab || group == KeyGroup::enter || group == KeyGroup::space;
  if (!facts.composing && !facts.pending) {
    resetWord(state);
    if (group == KeyGroup::wordKey || group == KeyGroup::backspace) {
      state.foreignWord = true;
    } else if (endsForeign) {
      state.foreignWord = false;
    }
    return KeyDownStep::pass;
  }
  if (state.foreignWord) {
    resetWord(state);
    if (endsForeign) state.foreignWord = false;
    return KeyDownStep::pass;
  }
  // Confirmed without confirmField: what the application shows is unknown.
  if (!facts.pending && state.unconfirmed) {
    abandonWord(state);
    return KeyDownStep::pass;
  }
  switch (group) {
    case KeyGroup::backspace:
      return facts.pending ? KeyDownStep::unconfirmedBackspace : KeyDownStep::backspace;
    case KeyGroup::shift:
      return KeyDownStep::pass;
    case KeyGroup::navigation:
      resetWord(state);
      return KeyDownStep::pass;
    default:
      return facts.pending ? KeyDownStep::unconfirmedTranslate : KeyDownStep::translate;
  }
}

KeyOutcome decideTranslatedKey(TypingState& state, const TypingOptions& options, KeyGroup group,
                               int count, char32_t ch) {
  if (count < 0) {  // a dead key
    resetWord(state);
    return {};
  }
  if (group == KeyGroup::tab || group == KeyGroup::enter) {
    KeyOutcome out = decideTypedKey(state, options,
                                    group == KeyGroup::tab ? TypedKind::tab : TypedKind::enter, 0);
    out.staleInput = true;
    return out;
  }
  if (count != 1) {
    resetWord(state);
    return {};
  }
  return decideTypedKey(state, options, TypedKind::character, ch);
}

KeyOutcome decideTypedKey(TypingState& state, const TypingOptions& options, TypedKind kind,
                          char32_t ch) {
  Composer& c = state.composer;
  c.vniInput = options.vniInput;
  c.modernTone = options.modernTone;
  c.restoreEnglish = options.restoreEnglish;

  KeyOutcome out;
  switch (kind) {
    case TypedKind::backspace:
      state.afterDigit = false;
      if (!state.trigger.empty()) {
        state.trigger.pop_back();
        return out;
      }
      if (c.word.empty()) return out;
      out.oldWord = c.word;
      eraseLast(c);
      out.newWord = c.word;
      out.inject = true;
      out.swallow = true;
      return out;
    case TypedKind::tab:
    case TypedKind::enter:
      endWord(state, options, out);
      out.keyAfter = out.inject;
      return out;
    case TypedKind::character:
      break;
  }

  if (followTrigger(state, options, ch, out)) return out;
  if (!options.composeLetters) return out;  // codes in English mode: the word is never ours
  const bool digitBefore = state.afterDigit;
  state.afterDigit = !options.vniInput && isDigit(ch);
  if (isWordLetter(ch, options)) {
    if (c.rawKeys.size() > kMaxWordKeys - 1) reset(c);  // the 65th letter starts a new word
    if (c.rawKeys.empty()) state.priceWord = digitBefore;
    out.oldWord = c.word;
    typeKey(c, ch);
    // The application inserts the key itself when the word only grew by it.
    // Only the letters from changedFrom on can differ from the old word.
    const std::size_t n = out.oldWord.size();
    bool plainAppend = c.word.size() == n + 1 && c.word.back() == ch;
    for (std::size_t i = c.changedFrom; plainAppend && i < n; ++i)
      plainAppend = c.word[i] == out.oldWord[i];
    if (plainAppend) {
      // The same word, from the copy made before the key: a block read of the
      // letters the composer has just stored one by one would wait for them.
      out.newWord = out.oldWord;
      out.newWord.push_back(ch);
    } else {
      // The old copy, and letter by letter those the key rewrote: a block read
      // of c.word would wait for the single stores that just wrote it.
      out.newWord = out.oldWord;
      out.newWord.len = c.word.len;
      for (std::size_t i = std::min<std::size_t>(c.changedFrom, n); i < c.word.size(); ++i)
        out.newWord[i] = c.word[i];
      out.inject = true;
      out.swallow = true;
    }
    return out;
  }
  endWord(state, options, out);
  if (out.inject) out.suffix = ch;
  return out;
}

KeyOutcome decideUnconfirmedKey(TypingState& state, const TypingOptions& options, KeyGroup group,
                                int count, char32_t ch) {
  (void)options;  // the keys are composed only once the field is confirmed
  KeyOutcome out;
  if (group == KeyGroup::tab || group == KeyGroup::enter) {
    resetWord(state);
    out.staleInput = count >= 0;
    return out;
  }
  if (count != 1) {
    resetWord(state);
    return out;
  }
  keepUnconfirmed(state, ch);
  return out;
}

void decideUnconfirmedBackspace(TypingState& state) {
  if (!state.unconfirmed) {
    resetWord(state);
    return;
  }
  keepUnconfirmed(state, kBackspaceKey);
}

namespace {

// What kept keys left in the field, and what they would have made.
void replayKeys(std::u32string_view keys, const TypingOptions& options, TypingState& replay,
                std::u32string& shown, std::u32string& composed) {
  for (char32_t k : keys) {
    const bool backspace = k == kBackspaceKey;
    if (backspace) {
      if (!shown.empty()) shown.pop_back();
    } else {
      shown.push_back(k);
    }
    const KeyOutcome step =
        decideTypedKey(replay, options, backspace ? TypedKind::backspace : TypedKind::character, k);
    if (step.inject) {
      applyChange(composed, step);
    } else if (!step.swallow) {
      if (!backspace) {
        composed.push_back(k);
      } else if (!composed.empty()) {
        composed.pop_back();
      }
    }
  }
}

bool endsWith(std::u16string_view text, std::u32string_view shown) {
  std::u16string units;
  for (char32_t ch : shown) appendUtf16(units, ch);
  return text.size() >= units.size() && text.substr(text.size() - units.size()) == units;
}

}  // namespace

KeyOutcome confirmField(TypingState& state, const TypingOptions& options,
                        const std::u16string* textBeforeCaret) {
  KeyOutcome out;
  if (!state.unconfirmed) return out;
  const std::u32string_view keys = state.unconfirmedKeys.view();
  std::size_t from = state.unconfirmedWordStart;
  if (textBeforeCaret) {
    // The field shows what the keys left: all of them are ours to put right.
    // Anything else is the application's own edit, which is never erased into.
    TypingState ignored;
    std::u32string shown;
    std::u32string composed;
    replayKeys(keys, options, ignored, shown, composed);
    if (!endsWith(*textBeforeCaret, shown)) {
      abandonWord(state);
      return out;
    }
    from = 0;
  }
  // The keys again, as if the field had been confirmed before the first.
  TypingState replay;
  std::u32string shown;
  std::u32string composed;
  replayKeys(keys.substr(from), options, replay, shown, composed);
  state = replay;
  if (shown != composed && shown.size() <= kMaxWordKeys && composed.size() <= kMaxWordKeys) {
    out.inject = true;
    out.oldWord = Word(shown);
    out.newWord = Word(composed);
  }
  return out;
}

void focusMovedDuringWord(TypingState& state, bool byTypedLetter) {
  const Composer& c = state.composer;
  const bool oneLetter = state.unconfirmed ? state.unconfirmedKeys.size() == 1
                                           : c.rawKeys.size() == 1 && c.word == c.rawKeys;
  if (byTypedLetter && state.trigger.empty() && oneLetter) {
    const char32_t letter = state.unconfirmed ? state.unconfirmedKeys[0] : c.rawKeys[0];
    resetWord(state);
    keepUnconfirmed(state, letter);
    return;
  }
  if (state.unconfirmed) {
    // The kept keys went to the other field: nothing there is ours to correct.
    const bool typed = !state.unconfirmedKeys.empty();
    resetWord(state);
    state.foreignWord = typed;
    return;
  }
  abandonWord(state);
}

}  // namespace quillmar
