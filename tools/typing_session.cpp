#include "tools/typing_session.h"

#include "engine/word_change.h"

namespace quillmar::cli {
namespace {

void applyChange(std::u32string& text, const KeyOutcome& out, WordChange& change) {
  std::u16string suffix;
  if (out.suffix != 0) appendUtf16(suffix, out.suffix);
  computeWordChange(out.oldWord.view(), out.newWord.view(), suffix, change);
  // Backspaces remove whole characters before the caret, as an edit box does.
  for (uint32_t i = 0; i < change.backspaces && !text.empty(); ++i) text.pop_back();
  // The application receives UTF-16 units; pairs come back together as one character.
  for (std::size_t i = 0; i < change.units.size(); ++i) {
    const char16_t u = change.units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < change.units.size()) {
      text.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (change.units[i + 1] - 0xDC00));
      ++i;
    } else {
      text.push_back(u);
    }
  }
}

void applyOutcome(std::u32string& text, const KeyOutcome& out, TypedKind kind, char32_t ch,
                  WordChange& change) {
  if (out.swallow) {
    if (out.inject) applyChange(text, out, change);
    return;  // a re-sent Tab/Enter would end the line: nothing more to show
  }
  switch (kind) {
    case TypedKind::character: text.push_back(ch); break;
    case TypedKind::backspace:
      if (!text.empty()) text.pop_back();
      break;
    case TypedKind::tab:
    case TypedKind::enter: break;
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
  const KeyOutcome out = decideTypedKey(state, options, TypedKind::enter, 0);
  applyOutcome(text, out, TypedKind::enter, 0, change);
  return text;
}

}  // namespace quillmar::cli
