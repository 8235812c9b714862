#include "engine/key_decision.h"

namespace quillmar {
namespace {

bool isAsciiLetter(char32_t ch) { return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z'); }
bool isDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// Ends the word with the restore rule; injects only when the text must change.
void endWord(TypingState& state, KeyOutcome& out) {
  out.oldWord = state.composer.word;
  out.newWord = finishWord(state.composer);
  state.trigger.clear();
  if (!(out.newWord == out.oldWord)) {
    out.inject = true;
    out.swallow = true;
  }
}

}  // namespace

void resetWord(TypingState& state) {
  reset(state.composer);
  state.trigger.clear();
}

void abandonWord(TypingState& state) {
  if (!state.composer.rawKeys.empty()) state.foreignWord = true;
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
  if (!facts.composing) {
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
  switch (group) {
    case KeyGroup::backspace:
      return KeyDownStep::backspace;
    case KeyGroup::shift:
      return KeyDownStep::pass;
    case KeyGroup::navigation:
      resetWord(state);
      return KeyDownStep::pass;
    default:
      return KeyDownStep::translate;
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
      endWord(state, out);
      out.keyAfter = out.inject;
      return out;
    case TypedKind::character:
      break;
  }

  if (options.triggerCodes && ch == U';') {
    resetWord(state);
    state.trigger.push_back(ch);
    return out;
  }
  if (!state.trigger.empty()) {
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
    return out;
  }
  if (!options.composeLetters) return out;  // codes in English mode: the word is never ours
  if (isAsciiLetter(ch) || (options.vniInput && isDigit(ch))) {
    if (c.rawKeys.size() > kMaxWordKeys - 1) reset(c);  // the 65th letter starts a new word
    out.oldWord = c.word;
    out.newWord = pushKey(c, ch);
    // The application inserts the key itself when the word only grew by it.
    const bool plainAppend = out.newWord.size() == out.oldWord.size() + 1 &&
                             out.newWord.back() == ch &&
                             out.newWord.view().starts_with(out.oldWord.view());
    if (!plainAppend) {
      out.inject = true;
      out.swallow = true;
    }
    return out;
  }
  endWord(state, out);
  if (out.inject) out.suffix = ch;
  return out;
}

}  // namespace quillmar
