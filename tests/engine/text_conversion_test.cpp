/*
 * Checks convertText on UTF-16 text in its upper, lower and strip modes. One test runs phrases,
 * some with characters that have to pass through unchanged; the other feeds each of the 72 vowel
 * table cells through as a string of one unit.
 */
#include <gtest/gtest.h>

#include "engine/text_conversion.h"
#include "engine/vowel_table.h"

namespace quillmar {
namespace {

TEST(ConvertText, Examples) {
  struct Row {
    std::u16string_view text;
    std::u16string_view upper;
    std::u16string_view lower;
    std::u16string_view strip;
  };
  // ß, ç, ñ and Ω keep their form in each mode. A separate combining accent survives strip, which
  // works on single letters, and a surrogate pair stays whole.
  const Row rows[] = {
      {u"Tiếng Việt có dấu", u"TIẾNG VIỆT CÓ DẤU", u"tiếng việt có dấu", u"Tieng Viet co dau"},
      {u"ĐƯỜNG", u"ĐƯỜNG", u"đường", u"DUONG"},
      {u"Straße ça", u"STRAßE çA", u"straße ça", u"Straße ça"},
      {u"Đường đi qua cầu", u"ĐƯỜNG ĐI QUA CẦU", u"đường đi qua cầu", u"Duong di qua cau"},
      {u"Ướt Đẫm", u"ƯỚT ĐẪM", u"ướt đẫm", u"Uot Dam"},
      {u"", u"", u"", u""},
      {u"e\u0301 ñ Ω 123", u"E\u0301 ñ Ω 123", u"e\u0301 ñ Ω 123", u"e\u0301 ñ Ω 123"},
      {u"\xD83D\xDE00!", u"\xD83D\xDE00!", u"\xD83D\xDE00!", u"\xD83D\xDE00!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text.size()));
    EXPECT_EQ(convertText(row.text, ConversionMode::upper), row.upper);
    EXPECT_EQ(convertText(row.text, ConversionMode::lower), row.lower);
    EXPECT_EQ(convertText(row.text, ConversionMode::strip), row.strip);
  }
}

TEST(ConvertText, WholeVowelTable) {
  for (int r = 0; r < 12; ++r) {
    for (int t = 0; t < 6; ++t) {
      // The Vietnamese vowels lie below U+10000, so one UTF-16 unit holds each without loss.
      const std::u16string lower(1, static_cast<char16_t>(kLowerVowels[r][t]));
      const std::u16string upper(1, static_cast<char16_t>(kUpperVowels[r][t]));
      // The trace number names the cell: 20 is row 3, column 2.
      SCOPED_TRACE(r * 6 + t);
      EXPECT_EQ(convertText(lower, ConversionMode::upper), upper);
      EXPECT_EQ(convertText(upper, ConversionMode::lower), lower);
      EXPECT_EQ(convertText(upper, ConversionMode::upper), upper);
      const std::u16string plain = convertText(lower, ConversionMode::strip);
      // Letter r is the plain vowel of row r: rows 0 to 2 strip to a, rows 3 and 4 to e.
      EXPECT_EQ(std::u16string_view(u"aaaeeiooouuy").substr(r, 1), plain);
      // Strip keeps the case, so stripping a capital equals stripping the small letter and then
      // raising it.
      EXPECT_EQ(convertText(upper, ConversionMode::strip),
                convertText(plain, ConversionMode::upper));
    }
  }
}

}  // namespace
}  // namespace quillmar
