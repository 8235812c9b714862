// The per-key decision of the keyboard hook for a key that produced text (or
// Backspace), free of any platform call: the hook and the typing tool share it.
#pragma once

#include <cstdint>

#include "engine/composer.h"

namespace quillmar {

struct TypingOptions {
  bool vniInput = false;
  bool modernTone = true;
  bool restoreEnglish = true;
  bool triggerCodes = true;  // ";" starts a trigger code instead of ending the word
};

struct TypingState {
  Composer composer;
  Word trigger;              // ";" and what followed, empty when no code is typed
  bool foreignWord = false;  // the word began while not composing: keys pass until Tab/Enter/Space
};

enum class TypedKind : uint8_t { character, backspace, tab, enter };

struct KeyOutcome {
  bool swallow = false;  // false: the key reaches the application unchanged
  bool inject = false;   // replace oldWord by newWord before the caret, then type `suffix`
  Word oldWord;
  Word newWord;
  char32_t suffix = 0;     // 0: none
  bool keyAfter = false;   // Tab/Enter is re-sent as its own batch after the change
  bool triggerEnd = false; // Space ended a trigger code held in `trigger`: try the expansion
  Word trigger;
};

// Word reset: drops the word and any trigger code, leaves the text alone.
void resetWord(TypingState& state);

// Decides one key-down that reached the composition stage. kind character:
// `ch` is the translated character; backspace/tab/enter ignore `ch`.
// When `triggerEnd` is set the key passes unless the caller's expansion takes
// the code; then it resets the word and swallows the space itself.
KeyOutcome decideTypedKey(TypingState& state, const TypingOptions& options, TypedKind kind,
                          char32_t ch);

}  // namespace quillmar
