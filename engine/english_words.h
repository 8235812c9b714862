// English words that Telex would mangle, and the shape check of a Vietnamese
// syllable used by the end-of-word restore.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmar {

// True when keys, lower-cased letter by letter, is one of the 147 listed words.
bool isEnglishWord(std::u32string_view keys);

// The same lookup for keys already packed one lower-case letter a byte, the
// first letter highest (at most 8 letters, 0 for none), as the composer packs
// them key by key.
bool isEnglishPacked(uint64_t packed);

// Onset + at most three unbroken vowels + coda, each from the allowed sets.
bool isValidSyllable(std::u32string_view word);

}  // namespace quillmar
