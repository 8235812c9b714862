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
    case TypedKind::character: break;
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
