/*
 * Tests conversion of UTF-16 text in three groups: case changes and mark stripping with
 * convertText, joining letters and combining marks with composeVietnamese, and moving between
 * Unicode and the older TCVN3, VNI and VIQR encodings. The vowel tables drive the exhaustive
 * tests, and literal phrases cover what depends on neighbouring characters. For TCVN3 and VNI,
 * text goes out through convertFromUnicode and back through convertToUnicode. detectEncoding is
 * tested by itself, on samples whose encoding is known.
 */
#include <gtest/gtest.h>

#include "engine/text_conversion.h"
#include "engine/vowel_table.h"

namespace quillmar {
namespace {

// Each mode also composes: e with U+0301 comes out as é even when nothing else changes. A tilde on
// n has no letter in the vowel table, so it stays a separate mark even under strip. ß and ç keep
// their form in upper case, and a surrogate pair passes through whole.
TEST(ConvertText, Examples) {
  struct Row {
    std::u16string_view text;
    std::u16string_view upper;
    std::u16string_view lower;
    std::u16string_view strip;
  };
  const Row rows[] = {
      {u"Tiếng Việt có dấu", u"TIẾNG VIỆT CÓ DẤU", u"tiếng việt có dấu", u"Tieng Viet co dau"},
      {u"ĐƯỜNG", u"ĐƯỜNG", u"đường", u"DUONG"},
      {u"Straße ça", u"STRAßE çA", u"straße ça", u"Straße ça"},
      {u"Đường đi qua cầu", u"ĐƯỜNG ĐI QUA CẦU", u"đường đi qua cầu", u"Duong di qua cau"},
      {u"Ướt Đẫm", u"ƯỚT ĐẪM", u"ướt đẫm", u"Uot Dam"},
      {u"", u"", u"", u""},
      {u"e\u0301 n\u0303 Ω 123", u"É N\u0303 Ω 123", u"é n\u0303 Ω 123", u"e n\u0303 Ω 123"},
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
      const std::u16string lower(1, static_cast<char16_t>(kLowerVowels[r][t]));
      const std::u16string upper(1, static_cast<char16_t>(kUpperVowels[r][t]));
      // One number names the cell: 13 is row 2, tone 1.
      SCOPED_TRACE(r * 6 + t);
      EXPECT_EQ(convertText(lower, ConversionMode::upper), upper);
      EXPECT_EQ(convertText(upper, ConversionMode::lower), lower);
      EXPECT_EQ(convertText(upper, ConversionMode::upper), upper);
      const std::u16string plain = convertText(lower, ConversionMode::strip);
      // The string holds the plain letter for each row, so rows 0 to 2 all strip to a and rows 9
      // and 10 to u.
      EXPECT_EQ(std::u16string_view(u"aaaeeiooouuy").substr(r, 1), plain);
      EXPECT_EQ(convertText(upper, ConversionMode::strip),
                convertText(plain, ConversionMode::upper));
    }
  }
}

// Canonical decomposition of a table letter, written out here from the marks'
// combining classes (horn 216, dot below 220, the others 230).
std::u16string decomposed(int row, int tone, bool upper) {
  // kBases and kShapes are indexed by table row, kTones by column, and 0 means no mark. They must
  // keep the order of the vowel tables: row 1 takes the breve, rows 2, 4 and 7 the circumflex,
  // rows 8 and 10 the horn.
  static constexpr char16_t kBases[] = u"aaaeeiooouuy";
  static constexpr char16_t kShapes[] = {0, 0x0306, 0x0302, 0, 0x0302, 0,
                                         0, 0x0302, 0x031B, 0, 0x031B, 0};
  static constexpr char16_t kTones[] = {0, 0x0301, 0x0300, 0x0309, 0x0303, 0x0323};
  // Lower and upper case ASCII letters lie 32 apart, so a (97) becomes A (65).
  std::u16string out(1, upper ? static_cast<char16_t>(kBases[row] - 32) : kBases[row]);
  const char16_t shape = kShapes[row], mark = kTones[tone];
  // The four tests append marks by rising combining class, with the shape ahead of the tone where
  // both are 230. So ế is e, 0302, 0301, but ệ is e, 0323, 0302, because the dot below comes
  // before the circumflex. ợ is o, 031B, 0323, as the horn precedes both.
  if (shape == 0x031B) out += shape;
  if (mark == 0x0323) out += mark;
  if (shape != 0 && shape != 0x031B) out += shape;
  if (mark != 0 && mark != 0x0323) out += mark;
  return out;
}

TEST(ComposeVietnamese, EveryLetterFromItsDecomposition) {
  for (int r = 0; r < 12; ++r) {
    for (int t = 0; t < 6; ++t) {
      for (const bool upper : {false, true}) {
        const char16_t letter =
            static_cast<char16_t>(upper ? kUpperVowels[r][t] : kLowerVowels[r][t]);
        SCOPED_TRACE(testing::Message() << r << ' ' << t << ' ' << upper);
        EXPECT_EQ(composeVietnamese(decomposed(r, t, upper)), std::u16string(1, letter));
        // A letter that is already composed must come back unchanged, so composing twice does no
        // harm.
        EXPECT_EQ(composeVietnamese(std::u16string(1, letter)), std::u16string(1, letter));
      }
    }
  }
}

// A mark joins the letter before it only if the result is a table letter; otherwise it stays where
// it was. In e, 0301, 0300 the acute makes é, and the grave is left over since é already has a
// tone. A mark after a space doesn't reach forward to the a that follows.
TEST(ComposeVietnamese, MarksInOtherOrdersAndMarksNoLetterTakes) {
  struct Row {
    std::u16string_view text;
    std::u16string_view composed;
  };
  const Row rows[] = {
      {u"Tie\u0302\u0301ng Vie\u0323\u0302t", u"Tiếng Việt"},
      {u"Tie\u0301\u0302ng", u"Tiếng"},                               // tone before shape
      {u"\u00EA\u0301 \u00E9\u0302", u"ế ế"},                         // half-composed either way
      {u"a\u0340 a\u0341", u"à á"},                                   // the old grave and acute
      {u"i\u0302 e\u0306 \u00EA\u0302", u"i\u0302 e\u0306 ê\u0302"},  // no such letters
      {u"e\u0301\u0300", u"é\u0300"},                                 // one tone per letter
      {u"n\u0303 d\u0323 \u0301a", u"n\u0303 d\u0323 \u0301a"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text.size()));
    EXPECT_EQ(composeVietnamese(row.text), row.composed);
  }
}

TEST(ConvertText, DecomposedInputComesBackComposed) {
  const std::u16string_view forms[] = {u"Tiếng", u"Tie\u0302\u0301ng", u"Tie\u0301\u0302ng",
                                       u"Ti\u00EA\u0301ng"};
  for (const std::u16string_view form : forms) {
    SCOPED_TRACE(testing::PrintToString(form.size()));
    EXPECT_EQ(convertText(form, ConversionMode::upper), u"TIẾNG");
    EXPECT_EQ(convertText(form, ConversionMode::lower), u"tiếng");
    EXPECT_EQ(convertText(form, ConversionMode::strip), u"Tieng");
  }
  // Marks are joined before they are stripped, so u with horn and grave ends as one plain u, and
  // the ready-made ơ beside it as o.
  EXPECT_EQ(convertText(u"Xe\u0309ng ngu\u031B\u0300\u01A1i", ConversionMode::strip),
            u"Xeng nguoi");
}

struct Phrase {
  std::u16string_view shown;  // as pasted
  std::u16string_view text;
};

// Checks one direction only, from the old encoding to Unicode.
void expectPhrases(SourceEncoding from, std::initializer_list<Phrase> phrases) {
  for (const Phrase& p : phrases) {
    SCOPED_TRACE(testing::PrintToString(p.text.size()));
    EXPECT_EQ(convertToUnicode(p.shown, from), p.text);
  }
}

// Every letter out to the encoding and back; `upper` too where the encoding has it.
void expectRoundTrip(SourceEncoding encoding, bool tonedCapitals) {
  std::u16string all;
  for (int r = 0; r < 12; ++r)
    for (int t = 0; t < 6; ++t) {
      all += static_cast<char16_t>(kLowerVowels[r][t]);
      // Without toned capitals only column 0 adds upper case, which gives 84 vowels in place of
      // 144.
      if (tonedCapitals || t == 0) all += static_cast<char16_t>(kUpperVowels[r][t]);
    }
  all += u"đĐ bcdghklmnpqrstvx BCDGHKLMNPQRSTVX";
  const std::u16string shown = convertFromUnicode(all, encoding);
  // If both conversions did nothing, the round trip below would still succeed; this line rules
  // that out.
  EXPECT_NE(shown, all);
  EXPECT_EQ(convertToUnicode(shown, encoding), all);
  // Letter by letter as well, each after a consonant as in a word.
  for (const char16_t letter : all) {
    const std::u16string word = std::u16string(u"ng") + letter + u"t";
    SCOPED_TRACE(testing::PrintToString(static_cast<int>(letter)));
    EXPECT_EQ(convertToUnicode(convertFromUnicode(word, encoding), encoding), word);
  }
}

// One character stands for one letter here, as Ö for ệ in ViÖt. Toned capitals are left out of the
// round trip. The soft hyphen U+00AD stands for ư and is written as an escape because editors tend
// to hide it.
TEST(LegacyEncodings, Tcvn3) {
  expectRoundTrip(SourceEncoding::tcvn3, false);
  expectPhrases(SourceEncoding::tcvn3,
                {
                    {u"ViÖt Nam", u"Việt Nam"},
                    {u"Céng hoµ x· héi chñ nghÜa ViÖt Nam", u"Cộng hoà xã hội chủ nghĩa Việt Nam"},
                    {u"§éc lËp - Tù do - H¹nh phóc", u"Độc lập - Tự do - Hạnh phúc"},
                    {u"B¶ng gi¸ s¶n phÈm", u"Bảng giá sản phẩm"},
                    {u"Th¸ng 12 n¨m 2024", u"Tháng 12 năm 2024"},
                    {u"§¬n hµng: 350.000®", u"Đơn hàng: 350.000đ"},
                    {u"Ng\u00ADêi nhËn ký tªn", u"Người nhận ký tên"},
                    {u"Ch÷ ký cña bªn A", u"Chữ ký của bên A"},
                    {u"¡n ¢m £m ¤ ¥n ¦u", u"Ăn Âm Êm Ô Ơn Ưu"},
                });
}

// A toned vowel is mostly two characters, the letter and then its mark: eä is ệ. Some letters are
// single, such as ö for ư, ô for ơ and ó for ĩ, so ôø reads as ờ. The mark follows the case of its
// letter, as in HAØNG, so toned capitals survive the round trip.
TEST(LegacyEncodings, VniWindows) {
  expectRoundTrip(SourceEncoding::vni, true);
  expectPhrases(
      SourceEncoding::vni,
      {
          {u"Vieät Nam", u"Việt Nam"},
          {u"Coäng hoøa xaõ hoäi chuû nghóa Vieät Nam", u"Cộng hòa xã hội chủ nghĩa Việt Nam"},
          {u"Ñoäc laäp - Töï do - Haïnh phuùc", u"Độc lập - Tự do - Hạnh phúc"},
          {u"Baûng giaù saûn phaåm", u"Bảng giá sản phẩm"},
          {u"ÑÔN HAØNG: 350.000ñ", u"ĐƠN HÀNG: 350.000đ"},
          {u"Ngöôøi nhaän kyù teân", u"Người nhận ký tên"},
          {u"Thaùng 12 naêm 2024", u"Tháng 12 năm 2024"},
          {u"Chöõ kyù cuûa beân A", u"Chữ ký của bên A"},
          {u"Hoùa ñôn ñieän töû", u"Hóa đơn điện tử"},
      });
}

// Marks are plain ASCII after the vowel, shape first in these phrases: e^. is ệ, and both o+ and
// o* give ơ. The same sign can be a mark or punctuation, so chu? before another word gives chủ,
// while the ? closing the text after dda^u stays. A second ^ has nothing to change and is kept,
// and dd inside add is not đ.
TEST(LegacyEncodings, Viqr) {
  expectPhrases(
      SourceEncoding::viqr,
      {
          {u"Vie^.t Nam", u"Việt Nam"},
          {u"Co^.ng ho`a xa~ ho^.i chu? nghi~a Vie^.t Nam", u"Cộng hòa xã hội chủ nghĩa Việt Nam"},
          {u"DDo^.c la^.p - Tu+. do - Ha.nh phu'c", u"Độc lập - Tự do - Hạnh phúc"},
          {u"Tha'ng 12 na(m 2024, ddi dda^u?", u"Tháng 12 năm 2024, đi đâu?"},
          {u"NGU+O+`I Ngu+o*`i", u"NGƯỜI Người"},
          // "." and "?" end a sentence after a word; "\" keeps a mark as written.
          {u"Xin cha`o. Ba.n kho?e kho^ng?", u"Xin chào. Bạn khỏe không?"},
          {u"ba\\.n 1+1 a^^ add", u"ba.n 1+1 â^ add"},
      });
}

TEST(LegacyEncodings, AsciiPassesUnchanged) {
  std::u16string ascii;
  // Covers the 95 printable characters, space to tilde; 0x7F is a control character and stays out.
  for (char16_t c = 0x20; c < 0x7F; ++c) ascii += c;
  ascii += u"\r\n\t";
  for (const SourceEncoding e :
       {SourceEncoding::unicode, SourceEncoding::tcvn3, SourceEncoding::vni})
    EXPECT_EQ(convertToUnicode(ascii, e), ascii);
  // VIQR changes only its marks after a vowel and "dd" at a word's start.
  const std::u16string_view plain =
      u"Price list 2024: 150,000 VND (net) - ok; #5 @shop [x] {y} |z|";
  // The bracket could be a breve in VIQR, but here it follows a space and not a vowel.
  EXPECT_EQ(convertToUnicode(plain, SourceEncoding::viqr), plain);
}

// A single character can't settle the encoding: é stands for ộ in the TCVN3 text Céng, yet is
// itself in Café, which must be found as Unicode. Several phrases appear in more than one
// encoding, so the same content has to give different answers. Plain ASCII, decomposed and empty
// text all count as Unicode.
TEST(LegacyEncodings, DetectionOnAMixedSample) {
  struct Row {
    std::u16string_view text;
    SourceEncoding found;
  };
  const Row rows[] = {
      {u"ViÖt Nam", SourceEncoding::tcvn3},
      {u"Céng hoµ x· héi chñ nghÜa ViÖt Nam", SourceEncoding::tcvn3},
      {u"B¶ng gi¸ s¶n phÈm th¸ng 12", SourceEncoding::tcvn3},
      {u"Vieät Nam", SourceEncoding::vni},
      {u"Coäng hoøa xaõ hoäi chuû nghóa Vieät Nam", SourceEncoding::vni},
      {u"Baûng giaù saûn phaåm thaùng 12", SourceEncoding::vni},
      {u"Baûng giaù thaùng 12: 150.000ñ/hoäp", SourceEncoding::vni},
      {u"B¶ng gi¸ th¸ng 12: 150.000®/hép", SourceEncoding::tcvn3},
      {u"Vie^.t Nam", SourceEncoding::viqr},
      {u"Ba?ng gia' sa?n pha^?m tha'ng 12", SourceEncoding::viqr},
      {u"Tie\u0302\u0301ng Vie\u0323\u0302t", SourceEncoding::unicode},
      {u"Tiếng Việt có dấu", SourceEncoding::unicode},
      {u"Tôi là người bán hàng", SourceEncoding::unicode},
      {u"Giá 150.000đ/hộp, quý khách", SourceEncoding::unicode},
      {u"Hòa bình, thuỷ, khuya", SourceEncoding::unicode},
      {u"Hello world. Price: 100$", SourceEncoding::unicode},
      {u"Café résumé naïve", SourceEncoding::unicode},
      {u"", SourceEncoding::unicode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text.size()));
    EXPECT_EQ(detectEncoding(row.text), row.found);
  }
}

}  // namespace
}  // namespace quillmar
