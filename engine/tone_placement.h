// Which vowel takes the tone, and how a vowel gets its shape (ă â ê ô ơ ư).
#pragma once

#include <span>

namespace quillmar {

// Removes every tone of `word` and puts `tone` (1..5) on one vowel, by the new
// (modern: hoà) or the old (hòa) rule. False, word unchanged, when it has no vowel.
bool placeTone(std::span<char32_t> word, int tone, bool modern);

// mark: 6 circumflex, 7 horn, 8 breve, 10 Telex w (breve or horn). Shapes the
// rightmost suitable vowel, keeping tone and case. False when none is suitable.
bool applyShape(std::span<char32_t> word, int mark);

}  // namespace quillmar
