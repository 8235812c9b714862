#include "engine/word_change.h"

namespace quillmar {

void computeWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                       std::u16string_view suffix, WordChange& out, bool guardSelection) {
  std::size_t p = 0;
  while (p < oldWord.size() && p < newWord.size() && oldWord[p] == newWord[p]) ++p;
  out.backspaces = static_cast<uint32_t>(oldWord.size() - p);
  // Without a Backspace the first typed unit replaces a selection by itself.
  out.guardFirst = guardSelection && out.backspaces > 0;
  if (out.guardFirst) ++out.backspaces;
  out.units.clear();
  for (std::size_t i = p; i < newWord.size(); ++i) appendUtf16(out.units, newWord[i]);
  out.units.append(suffix);
}

}  // namespace quillmar
