// The old 8-bit Vietnamese encodings as they arrive when pasted: every byte of
// the old encoding shown as its Windows-1252 character (TCVN3 "ViÖt Nam",
// VNI-Windows "Vieät Nam"). The letters of every byte below 0x80 are plain
// ASCII in both, so only the Latin-1 half of Windows-1252 ever holds a mark.
#pragma once

#include <string_view>

namespace quillmar {

// TCVN 5712:1993 (VN3, the ".Vn" fonts). Same rows and columns as the vowel
// table: row r, column t is the character that stands for kLowerVowels[r][t].
// Unshaped toneless vowels are the ASCII letters themselves.
inline constexpr char16_t kTcvn3Lower[12][6] = {
    {u'a', u'\u00B8', u'\u00B5', u'\u00B6', u'\u00B7', u'\u00B9'},       // a á à ả ã ạ
    {u'\u00A8', u'\u00BE', u'\u00BB', u'\u00BC', u'\u00BD', u'\u00C6'},  // ă
    {u'\u00A9', u'\u00CA', u'\u00C7', u'\u00C8', u'\u00C9', u'\u00CB'},  // â
    {u'e', u'\u00D0', u'\u00CC', u'\u00CE', u'\u00CF', u'\u00D1'},       // e
    {u'\u00AA', u'\u00D5', u'\u00D2', u'\u00D3', u'\u00D4', u'\u00D6'},  // ê
    {u'i', u'\u00DD', u'\u00D7', u'\u00D8', u'\u00DC', u'\u00DE'},       // i
    {u'o', u'\u00E3', u'\u00DF', u'\u00E1', u'\u00E2', u'\u00E4'},       // o
    {u'\u00AB', u'\u00E8', u'\u00E5', u'\u00E6', u'\u00E7', u'\u00E9'},  // ô
    {u'\u00AC', u'\u00ED', u'\u00EA', u'\u00EB', u'\u00EC', u'\u00EE'},  // ơ
    {u'u', u'\u00F3', u'\u00EF', u'\u00F1', u'\u00F2', u'\u00F4'},       // u
    {u'\u00AD', u'\u00F8', u'\u00F5', u'\u00F6', u'\u00F7', u'\u00F9'},  // ư
    {u'y', u'\u00FD', u'\u00FA', u'\u00FB', u'\u00FC', u'\u00FE'},       // y
};
inline constexpr char16_t kTcvn3LowerDd = u'\u00AE';  // đ
// The capitals the lower-case fonts carry; toned capitals need the ".VnXxxH"
// upper-case fonts, whose bytes repeat the lower-case ones and cannot be told apart.
struct Tcvn3Capital {
  char16_t shown;
  char16_t letter;
};
inline constexpr Tcvn3Capital kTcvn3Capitals[] = {
    {u'\u00A1', u'Ă'}, {u'\u00A2', u'Â'}, {u'\u00A3', u'Ê'}, {u'\u00A4', u'Ô'},
    {u'\u00A5', u'Ơ'}, {u'\u00A6', u'Ư'}, {u'\u00A7', u'Đ'},
};

// VNI-Windows (the "VNI-" fonts): a base letter followed by one mark
// character, a few letters as one character. Row r, column t spells
// kLowerVowels[r][t] (kVniUpper: kUpperVowels[r][t]).
inline constexpr std::u16string_view kVniLower[12][6] = {
    {u"a", u"a\u00F9", u"a\u00F8", u"a\u00FB", u"a\u00F5", u"a\u00EF"},
    {u"a\u00EA", u"a\u00E9", u"a\u00E8", u"a\u00FA", u"a\u00FC", u"a\u00EB"},
    {u"a\u00E2", u"a\u00E1", u"a\u00E0", u"a\u00E5", u"a\u00E3", u"a\u00E4"},
    {u"e", u"e\u00F9", u"e\u00F8", u"e\u00FB", u"e\u00F5", u"e\u00EF"},
    {u"e\u00E2", u"e\u00E1", u"e\u00E0", u"e\u00E5", u"e\u00E3", u"e\u00E4"},
    {u"i", u"\u00ED", u"\u00EC", u"\u00E6", u"\u00F3", u"\u00F2"},
    {u"o", u"o\u00F9", u"o\u00F8", u"o\u00FB", u"o\u00F5", u"o\u00EF"},
    {u"o\u00E2", u"o\u00E1", u"o\u00E0", u"o\u00E5", u"o\u00E3", u"o\u00E4"},
    {u"\u00F4", u"\u00F4\u00F9", u"\u00F4\u00F8", u"\u00F4\u00FB", u"\u00F4\u00F5",
     u"\u00F4\u00EF"},
    {u"u", u"u\u00F9", u"u\u00F8", u"u\u00FB", u"u\u00F5", u"u\u00EF"},
    {u"\u00F6", u"\u00F6\u00F9", u"\u00F6\u00F8", u"\u00F6\u00FB", u"\u00F6\u00F5",
     u"\u00F6\u00EF"},
    {u"y", u"y\u00F9", u"y\u00F8", u"y\u00FB", u"y\u00F5", u"\u00EE"},
};
inline constexpr std::u16string_view kVniUpper[12][6] = {
    {u"A", u"A\u00D9", u"A\u00D8", u"A\u00DB", u"A\u00D5", u"A\u00CF"},
    {u"A\u00CA", u"A\u00C9", u"A\u00C8", u"A\u00DA", u"A\u00DC", u"A\u00CB"},
    {u"A\u00C2", u"A\u00C1", u"A\u00C0", u"A\u00C5", u"A\u00C3", u"A\u00C4"},
    {u"E", u"E\u00D9", u"E\u00D8", u"E\u00DB", u"E\u00D5", u"E\u00CF"},
    {u"E\u00C2", u"E\u00C1", u"E\u00C0", u"E\u00C5", u"E\u00C3", u"E\u00C4"},
    {u"I", u"\u00CD", u"\u00CC", u"\u00C6", u"\u00D3", u"\u00D2"},
    {u"O", u"O\u00D9", u"O\u00D8", u"O\u00DB", u"O\u00D5", u"O\u00CF"},
    {u"O\u00C2", u"O\u00C1", u"O\u00C0", u"O\u00C5", u"O\u00C3", u"O\u00C4"},
    {u"\u00D4", u"\u00D4\u00D9", u"\u00D4\u00D8", u"\u00D4\u00DB", u"\u00D4\u00D5",
     u"\u00D4\u00CF"},
    {u"U", u"U\u00D9", u"U\u00D8", u"U\u00DB", u"U\u00D5", u"U\u00CF"},
    {u"\u00D6", u"\u00D6\u00D9", u"\u00D6\u00D8", u"\u00D6\u00DB", u"\u00D6\u00D5",
     u"\u00D6\u00CF"},
    {u"Y", u"Y\u00D9", u"Y\u00D8", u"Y\u00DB", u"Y\u00D5", u"\u00CE"},
};
inline constexpr std::u16string_view kVniLowerDd = u"\u00F1";
inline constexpr std::u16string_view kVniUpperDd = u"\u00D1";

}  // namespace quillmar
