/*
 * Checks the fields in snippet texts, such as {ten_khach}, and the search over snippets. Fields
 * are found by extractPlaceholders, limited by tooManyPlaceholders and replaced by
 * fillPlaceholders, which throws when a value is missing. For the search, foldForSearch brings
 * letters to a plain lower-case form, and matchesSearch finds a folded query in a snippet's title,
 * trigger and text.
 */
#include <gtest/gtest.h>

#include "library/placeholders.h"
#include "test_support.h"

namespace quillmar {
namespace {

using Names = std::vector<std::string>;

// Names come back once each, in the order of their first appearance, and case counts. A name
// starts with an ASCII letter and goes on with letters, digits or "_", so {_a}, {1abc} and {tên}
// are plain text. An opening brace inside a failed field starts a new try: "{a{b}" gives b.
TEST(Placeholders, Extract) {
  struct Row {
    std::string_view text;
    Names names;
  };
  const Row rows[] = {
      {"Chào {ten_khach},\r\nĐơn {ma_don} đã giao.", {"ten_khach", "ma_don"}},
      {"{a} {b} {a}", {"a", "b"}},
      {"{Ten} {ten}", {"Ten", "ten"}},
      {"{x}{y}", {"x", "y"}},
      {"{ten khach} {1abc} {} {tên} {_a} {a-b}", {}},
      {"{{a}}", {"a"}},
      {"{a{b}", {"b"}},
      {"{A9_z}", {"A9_z"}},
      {"no fields", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(extractPlaceholders(row.text), row.names);
  }
}

// "{f1} {f2} ... {fn}", each name `repeat` times.
std::string fields(std::size_t n, std::size_t repeat = 1) {
  std::string text;
  for (std::size_t r = 0; r < repeat; ++r) {
    // Each field ends with a space: fields(2, 2) gives "{f1} {f2} {f1} {f2} ".
    for (std::size_t i = 1; i <= n; ++i) text += "{f" + std::to_string(i) + "} ";
  }
  return text;
}

// Distinct names are counted, not occurrences: 16 names repeated 50 times are 800 fields and still
// pass, while {F1} beside {f1} to {f16} makes 17. The rows with 40,000 fields and 100,000 open
// braces try the scan on very long input.
TEST(Placeholders, AtMostSixteenDistinctFields) {
  const struct {
    std::string text;
    bool tooMany;
  } rows[] = {
      {fields(kMaxPlaceholders), false},
      {fields(kMaxPlaceholders, 50), false},  // repeats are one field each
      {fields(kMaxPlaceholders + 1), true},
      {fields(40000), true},
      {"{F1} " + fields(kMaxPlaceholders), true},  // case makes another field
      {std::string(100000, '{') + fields(3), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 60));
    EXPECT_EQ(tooManyPlaceholders(row.text), row.tooMany);
  }
}

// The text is filled in a single pass. The value " {ma_don} " looks like a field itself, yet it is
// inserted as it stands, with its spaces, and is not filled again. A value without a field is
// ignored even if it is empty, and {sai tên} is no valid field, so it stays.
TEST(Placeholders, FillReplacesEveryOccurrenceLiterally) {
  const std::string text = "Chào {ten_khach},\r\nĐơn {ma_don} của {ten_khach}. {sai tên}";
  const std::map<std::string, std::string> values = {
      {"ten_khach", " {ma_don} "}, {"ma_don", "DH-01"}, {"unused", ""}};
  EXPECT_EQ(fillPlaceholders(text, values),
            "Chào  {ma_don} ,\r\nĐơn DH-01 của  {ma_don} . {sai tên}");
  EXPECT_EQ(fillPlaceholders("plain", {}), "plain");
}

// A field counts as unfilled if its key is absent, its value is empty or holds only white space,
// or the key differs in case, as MA_DON does from ma_don.
TEST(Placeholders, FillRefusesMissingOrBlankValues) {
  const std::string text = "Chào {ten_khach}\r\nĐơn {ma_don}";
  for (const auto& values : std::vector<std::map<std::string, std::string>>{
           {{"ten_khach", "An"}},
           {{"ten_khach", "An"}, {"ma_don", ""}},
           {{"ten_khach", "An"}, {"ma_don", " \r\n\t "}},
           {{"ten_khach", "An"}, {"MA_DON", "1"}}}) {
    SCOPED_TRACE(values.size());
    EXPECT_EQ(test::errorOf([&] { fillPlaceholders(text, values); }), "Hay dien day du thong tin");
  }
}

TEST(Search, FoldFoldsOnlyVietnameseAndAsciiAndDropsMarks) {
  struct Row {
    std::u16string_view text;
    std::u16string_view folded;
  };
  const Row rows[] = {
      {u"Báo Giá SẢN PHẨM", u"bao gia san pham"}, {u"ĐƯỜNG đi Ươn Ỹ", u"duong di uon y"},
      {u"ç ñ ü ß Ω 9 ;_", u"ç ñ ü ß ω 9 ;_"},     {u"Tie\u0302\u0301ng", u"tieng"},
      {u"\xD83D\xDE00", u"\xD83D\xDE00"},
  };
  // Row 3 is left out because it gets shorter: its two combining marks are dropped, so 7 code
  // units become 5. The others keep one unit for each unit.
  for (const Row& row : {rows[0], rows[1], rows[2], rows[4]}) {
    EXPECT_EQ(foldForSearch(row.text).size(), row.text.size());
  }
  // Ω is outside the tables and keeps its case.
  EXPECT_EQ(foldForSearch(rows[0].text), rows[0].folded);
  EXPECT_EQ(foldForSearch(rows[1].text), rows[1].folded);
  EXPECT_EQ(foldForSearch(rows[2].text), u"ç ñ ü ß Ω 9 ;_");
  EXPECT_EQ(foldForSearch(rows[3].text), rows[3].folded);
  EXPECT_EQ(foldForSearch(rows[4].text), rows[4].folded);
}

// The three fields are searched as one folded text with a single space between them: "bao gia san
// pham ;baogia gia hom nay" for the first snippet. A query may therefore run across two fields,
// but two spaces in a row find nothing. The query is folded as well, so its accents and case do
// not narrow the result.
TEST(Search, Matches) {
  const Snippet quote = test::textSnippet(u"Báo giá sản phẩm", u";baogia", u"Giá hôm nay");
  const Snippet delivery = test::textSnippet(u"Hẹn giao hàng", u";hen", u"Ngày mai giao hàng");
  const Snippet decomposed =
      test::textSnippet(u"Ba\u0301o gia\u0301", u"", u"Tie\u0302\u0301ng Vie\u0323\u0302t");
  struct Row {
    const Snippet* snippet;
    std::u16string_view query;
    bool match;
  };
  const Row rows[] = {
      {&quote, u"bao gia", true},
      {&quote, u"BAO GIA", true},
      {&quote, u"giá", true},
      {&quote, u"pham ;baogia", true},  // across fields, one space between
      {&quote, u"phẩm  ;", false},
      {&quote, u"", true},
      {&delivery, u"ngay mai", true},
      {&delivery, u"hen giao", true},
      {&delivery, u"hang ", true},  // the space before the trigger
                                    // follows
      {&delivery, u"hang  ", false},
      {&quote, u"nay ", false},     // nothing after the text
      {&decomposed, u"bao", true},  // decomposed letters fold as composed ones
      {&decomposed, u"báo", true},
      {&decomposed, u"tieng viet", true},
      {&decomposed, u"Tiếng", true},
      {&decomposed, u"Tie\u0301ng", true},
  };
  for (const Row& row : rows) {
    // The query is UTF-16, which a trace cannot show directly, so its length stands for it.
    SCOPED_TRACE(testing::PrintToString(row.query.size()) + " " +
                 testing::PrintToString(row.match));
    EXPECT_EQ(matchesSearch(*row.snippet, row.query), row.match);
  }
}

TEST(Search, SnippetsWithoutContentNeverMatch) {
  // With neither text nor picture the snippet has no content, so even the empty query, which
  // matches other snippets, does not find it. Picture data alone is enough to change that.
  const Snippet titleOnly = test::textSnippet(u"Báo giá", u";baogia", u"");
  EXPECT_FALSE(matchesSearch(titleOnly, u""));
  EXPECT_FALSE(matchesSearch(titleOnly, u"bao"));
  Snippet picture = titleOnly;
  picture.imageData = "AAAA";
  EXPECT_TRUE(matchesSearch(picture, u"bao"));
}

}  // namespace
}  // namespace quillmar
