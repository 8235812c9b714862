// English words that Telex would mangle, and the shape check of a Vietnamese
// syllable used by the end-of-word restore.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmar {

namespace detail {
// The listed words packed (see isEnglishPacked) in open addressing without
// wrap-around: each lies within kEnglishWindow slots of slot kEnglishSlotOf.
inline constexpr std::size_t kEnglishSlots = 512;
inline constexpr std::size_t kEnglishWindow = 4;
constexpr std::size_t englishSlotOf(uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55);  // top 9 bits
}
extern const std::array<uint64_t, kEnglishSlots + kEnglishWindow - 1> kEnglishWordSlots;
}  // namespace detail

// True when keys, lower-cased letter by letter, is one of the 147 listed words.
bool isEnglishWord(std::u32string_view keys);

// The same lookup for keys already packed one lower-case letter a byte, the
// first letter highest (at most 8 letters, 0 for none), as the composer packs
// them key by key.
// Inline: the composer asks once per key.
inline bool isEnglishPacked(uint64_t packed) {
  const uint64_t* slot = &detail::kEnglishWordSlots[detail::englishSlotOf(packed)];
  bool found = false;
  for (std::size_t i = 0; i < detail::kEnglishWindow; ++i) found |= slot[i] == packed;
  return found && packed != 0;
}

// Onset + at most three unbroken vowels + coda, each from the allowed sets.
bool isValidSyllable(std::u32string_view word);

// The same check when bit i of `vowels` already says whether word[i] is a
// vowel (no bit at or past the word's end), as the composer keeps it.
bool isValidSyllable(std::u32string_view word, uint64_t vowels);

}  // namespace quillmar
