// How the text before the caret changes from one word to another: Backspaces
// for what differs, then the new tail and a suffix as UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

struct WordChange {
  uint32_t backspaces = 0;
  std::u16string units;  // tail of the new word (surrogate pairs as needed), then the suffix
};

// Fills `out`, reusing its buffer so that repeated calls do not allocate.
// Code points are not validated: a lone surrogate is sent as one unit.
void computeWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                       std::u16string_view suffix, WordChange& out);

// Appends one code point as UTF-16 (a surrogate pair above U+FFFF).
inline void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp > 0xFFFF && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace quillmar
