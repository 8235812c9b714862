// Vietnamese letters as single code points: the vowel table and the letter
// operations every other part builds on. Independent of locale and platform.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmar {

// Row r, column t: vowel shape r carrying tone t (0 none, 1 sắc, 2 huyền,
// 3 hỏi, 4 ngã, 5 nặng). Rows: a ă â e ê i o ô ơ u ư y.
inline constexpr char32_t kLowerVowels[12][6] = {
    {U'a', U'á', U'à', U'ả', U'ã', U'ạ'}, {U'ă', U'ắ', U'ằ', U'ẳ', U'ẵ', U'ặ'},
    {U'â', U'ấ', U'ầ', U'ẩ', U'ẫ', U'ậ'}, {U'e', U'é', U'è', U'ẻ', U'ẽ', U'ẹ'},
    {U'ê', U'ế', U'ề', U'ể', U'ễ', U'ệ'}, {U'i', U'í', U'ì', U'ỉ', U'ĩ', U'ị'},
    {U'o', U'ó', U'ò', U'ỏ', U'õ', U'ọ'}, {U'ô', U'ố', U'ồ', U'ổ', U'ỗ', U'ộ'},
    {U'ơ', U'ớ', U'ờ', U'ở', U'ỡ', U'ợ'}, {U'u', U'ú', U'ù', U'ủ', U'ũ', U'ụ'},
    {U'ư', U'ứ', U'ừ', U'ử', U'ữ', U'ự'}, {U'y', U'ý', U'ỳ', U'ỷ', U'ỹ', U'ỵ'},
};
inline constexpr char32_t kUpperVowels[12][6] = {
    {U'A', U'Á', U'À', U'Ả', U'Ã', U'Ạ'}, {U'Ă', U'Ắ', U'Ằ', U'Ẳ', U'Ẵ', U'Ặ'},
    {U'Â', U'Ấ', U'Ầ', U'Ẩ', U'Ẫ', U'Ậ'}, {U'E', U'É', U'È', U'Ẻ', U'Ẽ', U'Ẹ'},
    {U'Ê', U'Ế', U'Ề', U'Ể', U'Ễ', U'Ệ'}, {U'I', U'Í', U'Ì', U'Ỉ', U'Ĩ', U'Ị'},
    {U'O', U'Ó', U'Ò', U'Ỏ', U'Õ', U'Ọ'}, {U'Ô', U'Ố', U'Ồ', U'Ổ', U'Ỗ', U'Ộ'},
    {U'Ơ', U'Ớ', U'Ờ', U'Ở', U'Ỡ', U'Ợ'}, {U'U', U'Ú', U'Ù', U'Ủ', U'Ũ', U'Ụ'},
    {U'Ư', U'Ứ', U'Ừ', U'Ử', U'Ữ', U'Ự'}, {U'Y', U'Ý', U'Ỳ', U'Ỷ', U'Ỹ', U'Ỵ'},
};

inline constexpr char32_t kLowerDd = U'đ';  // U+0111
inline constexpr char32_t kUpperDd = U'Đ';  // U+0110

struct VowelCell {
  int row;     // 0..11
  int column;  // tone 0..5
};

namespace detail {
// Direct lookup replacing the scan of the table (identical results): every
// table code point lies below U+0200 or in U+1EA0..U+1EFF.
// Byte: 0 = not in the table; bits 0..3 = row + 1; bits 4..6 = column; bit 7 = upper table.
struct CellIndex {
  std::array<uint8_t, 0x200> low{};
  std::array<uint8_t, 0x60> high{};
};
constexpr CellIndex makeCellIndex() {
  CellIndex index;
  auto put = [&index](char32_t cp, uint8_t value) {
    if (cp < 0x200) {
      index.low[cp] = value;
    } else {
      index.high[cp - 0x1EA0] = value;
    }
  };
  for (int r = 11; r >= 0; --r) {  // backwards, so the first row wins
    for (int t = 5; t >= 0; --t) {
      put(kUpperVowels[r][t], static_cast<uint8_t>(0x80 | (t << 4) | (r + 1)));
      put(kLowerVowels[r][t], static_cast<uint8_t>((t << 4) | (r + 1)));
    }
  }
  return index;
}
inline constexpr CellIndex kCellIndex = makeCellIndex();

constexpr uint8_t cellByte(char32_t ch) {
  if (ch < 0x200) return kCellIndex.low[ch];
  if (ch - 0x1EA0 < 0x60) return kCellIndex.high[ch - 0x1EA0];
  return 0;
}
constexpr int rowOf(uint8_t b) { return (b & 0x0F) - 1; }
constexpr int columnOf(uint8_t b) { return (b >> 4) & 0x07; }
constexpr bool upperOf(uint8_t b) { return (b & 0x80) != 0; }
}  // namespace detail

constexpr char32_t toLowerLetter(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch + 32;
  if (ch == kUpperDd) return kLowerDd;
  const uint8_t b = detail::cellByte(ch);
  if (detail::upperOf(b)) return kLowerVowels[detail::rowOf(b)][detail::columnOf(b)];
  return ch;
}

constexpr char32_t toUpperLetter(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - 32;
  if (ch == kLowerDd) return kUpperDd;
  const uint8_t b = detail::cellByte(ch);
  if (b != 0 && !detail::upperOf(b)) return kUpperVowels[detail::rowOf(b)][detail::columnOf(b)];
  return ch;
}

constexpr std::optional<VowelCell> vowelCell(char32_t ch) {
  const uint8_t b = detail::cellByte(ch);
  if (b == 0) return std::nullopt;
  return VowelCell{detail::rowOf(b), detail::columnOf(b)};
}

constexpr bool isVowel(char32_t ch) { return detail::cellByte(ch) != 0; }

constexpr int toneOf(char32_t ch) {
  const uint8_t b = detail::cellByte(ch);
  return detail::columnOf(b);
}

// Lower case, tone removed, shape kept: Ấ -> â, Đ -> đ, B -> b.
constexpr char32_t baseLetter(char32_t ch) {
  const uint8_t b = detail::cellByte(ch);
  if (b != 0) return kLowerVowels[detail::rowOf(b)][0];
  return toLowerLetter(ch);
}

// a..z, đ, and every code point of the lower table.
constexpr bool isLowerForm(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return true;
  if (ch == kLowerDd) return true;
  const uint8_t b = detail::cellByte(ch);
  return b != 0 && !detail::upperOf(b);
}

// tone in 0..5; replaces any tone already present. Non-vowels unchanged.
constexpr char32_t withTone(char32_t ch, int tone) {
  const uint8_t b = detail::cellByte(ch);
  if (b == 0) return ch;
  const int row = detail::rowOf(b);
  return detail::upperOf(b) ? kUpperVowels[row][tone] : kLowerVowels[row][tone];
}

// The lower-case row head `shape` carrying the tone and the case of ch.
constexpr char32_t withShape(char32_t shape, char32_t ch) {
  const char32_t toned = withTone(shape, toneOf(ch));
  return isLowerForm(ch) ? toned : toUpperLetter(toned);
}

constexpr bool isShapedVowel(char32_t base) {
  return base == U'ă' || base == U'â' || base == U'ê' || base == U'ô' || base == U'ơ' ||
         base == U'ư';
}

// Every Vietnamese diacritic removed, case kept: Ặ -> A, ữ -> u, Đ -> D.
constexpr char32_t plainLetter(char32_t ch) {
  char32_t b = baseLetter(ch);
  switch (b) {
    case U'ă':
    case U'â': b = U'a'; break;
    case U'ê': b = U'e'; break;
    case U'ô':
    case U'ơ': b = U'o'; break;
    case U'ư': b = U'u'; break;
    case kLowerDd: b = U'd'; break;
    default: break;
  }
  return toUpperLetter(ch) == ch ? toUpperLetter(b) : b;
}

// True when a non-vowel lies between the first and the last vowel.
constexpr bool hasVowelGap(std::u32string_view word) {
  size_t first = word.size(), last = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (isVowel(word[i])) {
      if (first == word.size()) first = i;
      last = i;
    }
  }
  if (first == word.size() || first == last) return false;
  for (size_t i = first + 1; i < last; ++i) {
    if (!isVowel(word[i])) return true;
  }
  return false;
}

}  // namespace quillmar
