#include "engine/tone_placement.h"

#include "engine/vowel_table.h"

namespace quillmar {

bool placeTone(std::span<char32_t> word, int tone, bool modern) {
  if (word.empty()) return false;
  // A word has at most 64 code points; positions fit a byte.
  uint8_t vowels[64];
  std::size_t vowelCount = 0;
  int lastShaped = -1;
  for (std::size_t i = 0; i < word.size() && i < 64; ++i) {
    if (!isVowel(word[i])) continue;
    vowels[vowelCount++] = static_cast<uint8_t>(i);
    const char32_t base = baseLetter(word[i]);
    if (isShapedVowel(base)) lastShaped = static_cast<int>(i);
  }
  if (vowelCount == 0) return false;
  // Same observable result as clearing tones first: the target gets its tone below.
  for (std::size_t v = 0; v < vowelCount; ++v) word[vowels[v]] = withTone(word[vowels[v]], 0);

  std::size_t target;
  if (lastShaped >= 0) {
    target = static_cast<std::size_t>(lastShaped);
  } else if (vowelCount == 1) {
    target = vowels[0];
  } else {
    const char32_t v0 = baseLetter(word[vowels[0]]);
    const char32_t v1 = baseLetter(word[vowels[1]]);
    const std::size_t onsetLen = vowels[0];
    const bool pair = vowelCount == 2 && ((v0 == U'o' && (v1 == U'a' || v1 == U'e')) ||
                                          (v0 == U'u' && v1 == U'y'));
    if (pair) {
      // hoa: new style hoà, old style hòa; a following letter (hoàn) forces the second.
      const bool secondIsLast = vowels[1] == word.size() - 1;
      target = (!modern && secondIsLast) ? vowels[0] : vowels[1];
    } else if (v0 == U'i' && onsetLen == 1 && toLowerLetter(word[0]) == U'g') {
      target = vowels[1];  // già, giá
    } else if (v0 == U'u' && onsetLen > 0 && toLowerLetter(word[onsetLen - 1]) == U'q') {
      target = vowels[1];  // quà
    } else if (vowelCount == 3) {
      target = vowels[1];  // hoài, khuỷu
    } else {
      target = vowels[0];  // mùa, kìa, cáo
    }
  }
  word[target] = withTone(word[target], tone);
  return true;
}

bool applyShape(std::span<char32_t> word, int mark) {
  for (std::size_t i = word.size(); i-- > 0;) {
    const char32_t base = baseLetter(word[i]);
    char32_t shape = 0;
    switch (mark) {
      case 6:
        if (base == U'a') shape = U'â';
        if (base == U'e') shape = U'ê';
        if (base == U'o') shape = U'ô';
        break;
      case 7:
        if (base == U'o') shape = U'ơ';
        if (base == U'u') shape = U'ư';
        break;
      case 8:
        if (base == U'a') shape = U'ă';
        break;
      case 10:
        if (base == U'a') shape = U'ă';
        if (base == U'o') shape = U'ơ';
        if (base == U'u') shape = U'ư';
        break;
      default: return false;
    }
    if (shape == 0) continue;
    word[i] = withShape(shape, word[i]);
    // uo + w gives ươ (thuo -> thươ), but qu keeps its u: quo -> quơ.
    if ((mark == 7 || mark == 10) && shape == U'ơ' && i > 0 && baseLetter(word[i - 1]) == U'u' &&
        (i == 1 || baseLetter(word[i - 2]) != U'q')) {
      word[i - 1] = withShape(U'ư', word[i - 1]);
    }
    return true;
  }
  return false;
}

}  // namespace quillmar
