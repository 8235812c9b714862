/*
 * Reduces a word replacement to what follows the common prefix, and replays such an edit on a code
 * point string, decoding the typed units back to code points.
 */
#include "engine/word_change.h"

namespace quillmar {

void computeWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                       std::u16string_view suffix, WordChange& out, bool guardSelection) {
  // From hoa to hoà this stops at p = 2, giving one Backspace and the unit à.
  std::size_t p = 0;
  while (p < oldWord.size() && p < newWord.size() && oldWord[p] == newWord[p]) ++p;
  out.backspaces = static_cast<uint32_t>(oldWord.size() - p);
  // Without a Backspace the first typed unit replaces a selection by itself.
  out.guardFirst = guardSelection && out.backspaces > 0;
  if (out.guardFirst) ++out.backspaces;
  out.units.clear();
  for (std::size_t i = p; i < newWord.size(); ++i) {
    // Nearly every letter is one unit: pushed alone, not appended as a run.
    if (newWord[i] <= 0xFFFF) {
      out.units.push_back(static_cast<char16_t>(newWord[i]));
    } else {
      appendUtf16(out.units, newWord[i]);
    }
  }
  out.units.append(suffix);
}

void applyWordChange(std::u32string& text, const WordChange& change) {
  // Must precede the loop: change.backspaces counts the guard, so without it one letter too many
  // would be erased.
  if (change.guardFirst) text.push_back(kSelectionGuard);
  for (uint32_t i = 0; i < change.backspaces && !text.empty(); ++i) text.pop_back();
  appendCodePoints(text, change.units);
}

void appendCodePoints(std::u32string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // Steps over the low half, which would otherwise be pushed again by itself.
      ++i;
    } else {
      out.push_back(u);
    }
  }
}

}  // namespace quillmar
