/*
 * Replays a line of keys against a text buffer. For each key decideTypedKey updates the typing
 * state and says what should happen, and applyOutcome then does to the buffer what an edit box
 * would do. The order of keys matters, since each decision builds on the state left by the ones
 * before.
 */
#include "tools/typing_session.h"

#include "engine/word_change.h"

namespace quillmar::cli {
namespace {

// Computes the edit from the old word to the new one, with the suffix character, if any, as
// UTF-16, then applies it to the buffer.
void applyChange(std::u32string& text, const KeyOutcome& out, WordChange& change) {
  std::u16string suffix;
  if (out.suffix != 0) appendUtf16(suffix, out.suffix);
  computeWordChange(out.oldWord.view(), out.newWord.view(), suffix, change);
  applyWordChange(text, change);
}

void applyOutcome(std::u32string& text, const KeyOutcome& out, TypedKind kind, char32_t ch,
                  WordChange& change) {
  // A swallowed key never reaches the box itself; only an injected change, if there is one, alters
  // the text.
  if (out.swallow) {
    if (out.inject) applyChange(text, out, change);
    return;  // a re-sent Tab/Enter would end the line: nothing more to show
  }
  switch (kind) {
    case TypedKind::character:
      text.push_back(ch);
      break;
    case TypedKind::backspace:
      // Backspace in an empty box does nothing, and pop_back on an empty string would be
      // undefined.
      if (!text.empty()) text.pop_back();
      break;
    case TypedKind::tab:
    case TypedKind::enter:
      break;
  }
}

}  // namespace

std::u32string typeLine(std::u32string_view keys, const TypingOptions& options) {
  TypingState state;
  std::u32string text;
  WordChange change;
  for (char32_t ch : keys) {
    const TypedKind kind = ch == 0x08 ? TypedKind::backspace : TypedKind::character;
    const KeyOutcome out = decideTypedKey(state, options, kind, ch);
    applyOutcome(text, out, kind, ch, change);
  }
  // The closing Enter lets the last word be finished like the others, but adds no line break to
  // the text.
  const KeyOutcome out = decideTypedKey(state, options, TypedKind::enter, 0);
  applyOutcome(text, out, TypedKind::enter, 0, change);
  return text;
}

}  // namespace quillmar::cli
