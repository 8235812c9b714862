#include <gtest/gtest.h>

#include "engine/word_change.h"
#include "test_text.h"

namespace quillmar {
namespace {

// The text of an edit box that ends with the old word, after the change to
// the new word and its suffix.
TEST(WordChange, AppliedToTheTextBeforeTheCaret) {
  struct Row {
    std::u32string_view text;
    std::u32string_view oldWord;
    std::u32string_view newWord;
    std::u16string_view suffix;
    bool guard;
    std::u32string_view after;
  };
  const Row rows[] = {
      {U"xin tieng", U"tieng", U"tiếng", u"", false, U"xin tiếng"},
      {U"xin tieng", U"tieng", U"tiếng", u"", true, U"xin tiếng"},  // guard typed, then erased
      {U"tieng", U"tieng", U"tieng", u" ", true, U"tieng "},        // nothing erased: no guard
      {U"a", U"a", U"a\U0001F600", u" ", false, U"a\U0001F600 "},   // a pair is one character
      {U"d\U0001F600", U"d\U0001F600", U"đ", u"", false, U"đ"},     // one Backspace per character
      {U"", U"ab", U"c", u"", false, U"c"},                         // nothing left to erase
      {U"ab", U"", U"", u"\t", false, U"ab\t"},
  };
  WordChange change;
  for (const Row& row : rows) {
    SCOPED_TRACE(test::u8(row.text) + " -> " + test::u8(row.newWord));
    computeWordChange(row.oldWord, row.newWord, row.suffix, change, row.guard);
    std::u32string text(row.text);
    applyWordChange(text, change);
    EXPECT_EQ(test::u8(text), test::u8(row.after));
  }
}

TEST(WordChange, UnitsBecomeCodePoints) {
  struct Row {
    std::u16string units;
    std::u32string codePoints;
  };
  const Row rows[] = {
      {u"", U""},
      {u"a\xD83D\xDE00", U"a\U0001F600"},
      {{0xD800, u'a'}, {0xD800, U'a'}},  // a lone surrogate stays one unit
      {{u'a', 0xD800}, {U'a', 0xD800}},
      {{0xDC00, 0xD800}, {0xDC00, 0xD800}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.units.size());
    std::u32string out = U"x";
    appendCodePoints(out, row.units);
    EXPECT_EQ(out, U"x" + row.codePoints);
  }
}

}  // namespace
}  // namespace quillmar
