/*
 * Checks the helpers that map single UTF-32 letters, plus hasVowelGap, which reads a whole word.
 * The vowels sit in two parallel tables, kLowerVowels and kUpperVowels, with 12 rows of base
 * letters and 6 columns of tones, column 0 being toneless. One test walks every cell; the others
 * use hand-picked letters, including đ, digits and look-alikes that the tables don't hold.
 */
#include <gtest/gtest.h>

#include "engine/vowel_table.h"
#include "test_text.h"

namespace quillmar {
namespace {

TEST(Letters, CaseMappingCoversTableAndDdOnly) {
  struct Row {
    char32_t upper, lower;
  };
  const Row rows[] = {{U'Đ', U'đ'}, {U'É', U'é'}, {U'Ự', U'ự'},
                      {U'Ỵ', U'ỵ'}, {U'Ă', U'ă'}, {U'Q', U'q'}};
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(std::u32string{r.upper, r.lower}));
    EXPECT_EQ(toLowerLetter(r.upper), r.lower);
    EXPECT_EQ(toUpperLetter(r.lower), r.upper);
    EXPECT_EQ(toLowerLetter(r.lower), r.lower);
    EXPECT_EQ(toUpperLetter(r.upper), r.upper);
  }
  // Look-alikes and letters outside the table are left alone.
  for (char32_t ch : {U'Ð', U'ð', U'ÿ', U'ñ', U'Ñ', U'7', U' ', U'ß'}) {
    // Ð in this list is eth, U+00D0, not the Đ (U+0110) of the rows above, so it must not become
    // đ.
    EXPECT_EQ(toUpperLetter(ch), ch);
    EXPECT_EQ(toLowerLetter(ch), ch);
  }
}

TEST(Letters, EveryTableCellRoundTrips) {
  for (int r = 0; r < 12; ++r) {
    for (int t = 0; t < 6; ++t) {
      const char32_t lo = kLowerVowels[r][t], up = kUpperVowels[r][t];
      SCOPED_TRACE(test::u8(std::u32string{lo}));
      // The next line reads through the optional, so an empty one has to stop the test here.
      ASSERT_TRUE(vowelCell(lo).has_value());
      EXPECT_EQ(vowelCell(lo)->row, r);
      EXPECT_EQ(vowelCell(up)->column, t);
      EXPECT_EQ(toneOf(up), t);
      EXPECT_EQ(baseLetter(up), kLowerVowels[r][0]);
      EXPECT_TRUE(isLowerForm(lo));
      EXPECT_FALSE(isLowerForm(up));
      for (int t2 = 0; t2 < 6; ++t2) {
        EXPECT_EQ(withTone(lo, t2), kLowerVowels[r][t2]);
        EXPECT_EQ(withTone(up, t2), kUpperVowels[r][t2]);
      }
    }
  }
  EXPECT_FALSE(isVowel(U'đ'));
  EXPECT_FALSE(vowelCell(U'b').has_value());
  // A toneless vowel gives 0 too, so toneOf alone can't tell a consonant from a vowel.
  EXPECT_EQ(toneOf(U'b'), 0);
}

TEST(Letters, ToneShapeAndPlain) {
  EXPECT_EQ(withTone(U'Ơ', 1), U'Ớ');
  EXPECT_EQ(withTone(U'ệ', 0), U'ê');
  EXPECT_EQ(withTone(U'b', 3), U'b');
  // The first argument gives the shape, the second the tone and the case: ơ with the acute and
  // capital of Ó is Ớ.
  EXPECT_EQ(withShape(U'ơ', U'Ó'), U'Ớ');
  EXPECT_EQ(withShape(U'ư', U'ụ'), U'ự');
  EXPECT_EQ(withShape(U'ă', U'A'), U'Ă');
  EXPECT_EQ(baseLetter(U'ẵ'), U'ă');
  EXPECT_EQ(baseLetter(U'Ấ'), U'â');
  EXPECT_EQ(baseLetter(U'Đ'), U'đ');
  EXPECT_EQ(baseLetter(U'7'), U'7');
  EXPECT_EQ(plainLetter(U'ẵ'), U'a');
  EXPECT_EQ(plainLetter(U'Ặ'), U'A');
  EXPECT_EQ(plainLetter(U'ữ'), U'u');
  EXPECT_EQ(plainLetter(U'Đ'), U'D');
  for (char32_t ch : {U'5', U' ', U'-', U'x', U'ÿ'}) EXPECT_EQ(plainLetter(ch), ch);
  std::u32string s = U"Đường đi qua cầu";
  for (char32_t& ch : s) ch = plainLetter(ch);
  EXPECT_EQ(test::u8(s), "Duong di qua cau");
}

TEST(Letters, VowelGap) {
  // A gap is a consonant between two vowels, like the t in oto or the g in baogio; the vowels of
  // uoi touch.
  const std::pair<std::u32string_view, bool> cases[] = {
      {U"tiêng", false}, {U"baogio", true}, {U"xyz", false}, {U"", false},
      {U"uoi", false},   {U"oto", true},    {U"b", false},   {U"a", false}};
  for (auto [word, gap] : cases) {
    SCOPED_TRACE(test::u8(word));
    EXPECT_EQ(hasVowelGap(word), gap);
  }
}

}  // namespace
}  // namespace quillmar
