// The per-key decision of the keyboard hook, free of any platform call: the
// hook and the typing tool share it. The hook gathers the facts (focus,
// modifiers, mode, the translated character) and carries out the outcome.
#pragma once

#include <cstdint>
#include <string>

#include "engine/composer.h"

namespace quillmar {

struct TypingOptions {
  bool vniInput = false;
  bool modernTone = true;
  bool restoreEnglish = true;
  bool triggerCodes = true;    // ";" starts a trigger code instead of ending the word
  bool composeLetters = true;  // false: only trigger codes are followed, every other key passes
};

struct TypingState {
  Composer composer;
  Word trigger;              // ";" and what followed, empty when no code is typed
  bool foreignWord = false;  // the word began while not composing: keys pass until Tab/Enter/Space
  // The field was not confirmed yet when these keys were typed: they passed as
  // typed (U+0008 for a Backspace), so that the text they left can be put
  // right at once when the field is confirmed. At most one word's length.
  bool unconfirmed = false;
  Word unconfirmedKeys;
  uint8_t unconfirmedWordStart = 0;  // where the word in progress begins among them
  // Prices: "150.000dd" keeps its "đ" at the word's end (Telex).
  bool afterDigit = false;  // the last key typed was a digit
  bool priceWord = false;   // the word in progress began right after a digit
};

enum class TypedKind : uint8_t { character, backspace, tab, enter };

struct KeyOutcome {
  bool swallow = false;     // false: the key reaches the application unchanged
  bool staleInput = false;  // Tab/Enter: the focus may move, the input-field reading is stale
  bool inject = false;      // replace oldWord by newWord before the caret, then type `suffix`
  Word oldWord;
  Word newWord;
  char32_t suffix = 0;      // 0: none
  bool keyAfter = false;    // Tab/Enter is re-sent as its own batch after the change
  bool triggerEnd = false;  // Space ended a trigger code held in `trigger`: try the expansion
  Word trigger;
};

// Word reset: drops the word and any trigger code, leaves the text alone.
void resetWord(TypingState& state);

// Another program typed, or the focus moved: a word in progress becomes
// foreign (its beginning is no longer ours), then the word is reset.
void abandonWord(TypingState& state);

// What a virtual-key code (0..255) is to the per-key rules.
enum class KeyGroup : uint8_t {
  wordKey,  // A..Z, 0..9
  backspace,
  tab,
  enter,
  space,
  shift,       // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
  navigation,  // Escape, Page Up/Down, End, Home, arrows, Delete, F1..F24
  other,
};
KeyGroup keyGroupOf(uint32_t virtualKey);

// Facts about a key-down that the hook reads from the system.
struct KeyDownFacts {
  bool focusChanged = false;      // foreground, focus window or focus generation changed
  bool shortcutModifier = false;  // Ctrl, Alt or Windows held
  bool composing = true;          // Vietnamese mode on and the focused field takes composition
  bool pending = false;  // Vietnamese mode on, the field's reading still to come (composing false)
};

enum class KeyDownStep : uint8_t {
  pass,                  // the word state is settled; the key reaches the application
  backspace,             // decideTypedKey(backspace)
  translate,             // translate the key with the keyboard layout, then decideTranslatedKey
  unconfirmedBackspace,  // decideUnconfirmedBackspace
  unconfirmedTranslate,  // translate, then decideUnconfirmedKey
};

// The rules before translation: focus change, shortcut modifiers, mode and
// field, the foreign-word state, Shift and the navigation keys.
KeyDownStep decideKeyDown(TypingState& state, const KeyDownFacts& facts, KeyGroup group);

// After translation: `count` is the translator's result (negative for a dead
// key, else the number of UTF-16 units) and `ch` the character when it is 1.
KeyOutcome decideTranslatedKey(TypingState& state, const TypingOptions& options, KeyGroup group,
                               int count, char32_t ch);

// Decides one key-down that reached the composition stage. kind character:
// `ch` is the translated character; backspace/tab/enter ignore `ch`.
// When `triggerEnd` is set the key passes unless the caller's expansion takes
// the code; then it resets the word and swallows the space itself.
KeyOutcome decideTypedKey(TypingState& state, const TypingOptions& options, TypedKind kind,
                          char32_t ch);

// While the field's reading is pending, every key passes as typed and is
// kept, so that confirmField can correct what it left (several words too).
// Tab and Enter end the keeping (the focus may move); nothing is expanded.
KeyOutcome decideUnconfirmedKey(TypingState& state, const TypingOptions& options, KeyGroup group,
                                int count, char32_t ch);
void decideUnconfirmedBackspace(TypingState& state);

// The reading confirmed the field: the outcome replaces the text the kept
// keys left by what composing them gives (nothing to inject when they agree),
// and composition goes on from there, in the middle of the last word.
// Never text it did not see land: without `textBeforeCaret` (the field's text
// up to the caret, where it can be read) only the word in progress is put
// right, as an application may have changed a finished word on its own
// (AutoCorrect on Space); with it, all kept keys are, but only while the
// field still ends with what they left, and the word is abandoned otherwise.
KeyOutcome confirmField(TypingState& state, const TypingOptions& options,
                        const std::u16string* textBeforeCaret = nullptr);

// A focus event while a word is typed. A grid that opens its cell editor on
// the first letter moves the focus with that letter already in the editor
// (`byTypedLetter`): a one-letter word goes on there, unconfirmed. Any other
// word in progress becomes foreign.
void focusMovedDuringWord(TypingState& state, bool byTypedLetter);

}  // namespace quillmar
