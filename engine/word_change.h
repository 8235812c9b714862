// How the text before the caret changes from one word to another: Backspaces
// for what differs, then the new tail and a suffix as UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// Typed first where a selected suggestion may follow the caret: it replaces the
// selection, matches no remembered entry, and one more Backspace removes it.
inline constexpr char16_t kSelectionGuard = u'\u200B';

struct WordChange {
  bool guardFirst = false;  // type kSelectionGuard before the Backspaces (counted in them)
  uint32_t backspaces = 0;
  std::u16string units;  // tail of the new word (surrogate pairs as needed), then the suffix
};

// Fills `out`, reusing its buffer so that repeated calls do not allocate.
// Code points are not validated: a lone surrogate is sent as one unit.
// With `guardSelection`, a change that erases anything starts with the guard.
void computeWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                       std::u16string_view suffix, WordChange& out, bool guardSelection = false);

// The change as an edit box with the caret at the end of `text` shows it: the
// guard typed, then each Backspace removes one character (none once `text` is
// empty), then the units typed, a pair arriving as one character.
void applyWordChange(std::u32string& text, const WordChange& change);

// One code point as UTF-16 units (a surrogate pair above U+FFFF); returns 1 or 2.
inline std::size_t encodeUtf16(char32_t cp, char16_t out[2]) {
  if (cp > 0xFFFF && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
  }
  out[0] = static_cast<char16_t>(cp);
  return 1;
}

inline void appendUtf16(std::u16string& out, char32_t cp) {
  char16_t units[2];
  out.append(units, encodeUtf16(cp, units));
}

// UTF-16 units -> code points appended to `out`: a high surrogate followed by
// a low one as one code point, every other unit as itself.
void appendCodePoints(std::u32string& out, std::u16string_view units);

}  // namespace quillmar
