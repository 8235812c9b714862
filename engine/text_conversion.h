// The text tool's conversions (page and command line): from the old
// Vietnamese encodings and decomposed text to composed Unicode, then upper
// case, lower case, diacritics removed.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// In the order of the text tool page's buttons; keep only composes.
enum class ConversionMode { upper = 0, lower = 1, strip = 2, keep = 3 };

// In the order of the text tool page's source choices; `automatic` picks one.
enum class SourceEncoding { unicode = 0, tcvn3 = 1, vni = 2, viqr = 3, automatic = 4 };

// Vietnamese letters written as a base letter and combining marks (U+0300
// U+0301 U+0303 U+0309 U+0323 for the tones, U+0302 U+0306 U+031B for the
// shapes, in any order) become the one precomposed letter; any other mark,
// and a mark that no Vietnamese letter takes, is kept. Composed text comes
// back unchanged.
std::u16string composeVietnamese(std::u16string_view text);

// True for a combining mark of U+0300..U+036F.
constexpr bool isCombiningMark(char16_t unit) { return unit >= 0x0300 && unit <= 0x036F; }

// Text of `from` (TCVN3 and VNI-Windows as pasted: each byte as its
// Windows-1252 character) to composed Unicode. ASCII stays except VIQR's marks
// after a vowel and its "dd"; a character the encoding does not use is copied.
// `automatic` is taken as unicode here: use detectEncoding first.
std::u16string convertToUnicode(std::u16string_view text, SourceEncoding from);

// The likeliest source of `text` among unicode, tcvn3, vni and viqr: the one
// whose conversion yields the most Vietnamese syllables, less the words it
// breaks; unicode when nothing speaks for another.
SourceEncoding detectEncoding(std::u16string_view text);

// convertToUnicode from `choice`, `automatic` resolved by detectEncoding;
// `from` says which source was used (never automatic).
struct UnicodeConversion {
  std::u16string text;
  SourceEncoding from;
};
UnicodeConversion convertToUnicodeFrom(std::u16string_view text, SourceEncoding choice);

// Display name as the text tool page lists it.
std::u16string_view encodingName(SourceEncoding encoding);

// Composed Unicode to TCVN3 or VNI-Windows as shown through Windows-1252 (the
// inverse of convertToUnicode); letters the encoding lacks are copied.
std::u16string convertFromUnicode(std::u16string_view text, SourceEncoding to);

// Composes first (composeVietnamese), then maps each UTF-16 unit through the
// engine's letter tables: only ASCII letters, đ/Đ and the precomposed
// Vietnamese vowels change; everything else (ß, ç, other marks, surrogates) is
// copied. The result is composed whatever the input's form.
std::u16string convertText(std::u16string_view text, ConversionMode mode);

}  // namespace quillmar
