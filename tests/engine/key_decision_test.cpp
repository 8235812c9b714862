#include <gtest/gtest.h>

#include "engine/key_decision.h"
#include "engine/word_change.h"
#include "test_text.h"
#include "tools/typing_session.h"

namespace quillmar {
namespace {

std::string typed(std::u32string_view keys, TypingOptions options = {}) {
  options.triggerCodes = false;
  return test::u8(cli::typeLine(keys, options));
}

TEST(TypingSession, LinesAsInAnEditBox) {
  struct Row {
    std::u32string_view keys;
    std::string_view text;
  };
  const Row rows[] = {
      {U"tieengs zoom office", "tiếng zoom office"},
      {U"tieengs Vieejt zoom office ", "tiếng Việt zoom office "},
      {U"vieejt\btj", "việt"},
      {U"vieejt\b\b\b\b\b\bab", "ab"},
      {U"a\b\bx", "x"},
      {U"ddi, ddd. dd", "đi, dd. dd"},
      {U"xin chaof!", "xin chào!"},
      {U"truwowngf hocj", "trường học"},
      {U"fix zoom", "fix zoom"},
      {U"tes123 vie4", "té123 vie4"},
      {U"a;b", "a;b"},
      {U"Vieejt Nam", "Việt Nam"},
      {U"ê", "ê"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    EXPECT_EQ(typed(r.keys), r.text);
  }
  EXPECT_EQ(typed(U"zoom fix", {.restoreEnglish = false}), "zôm fĩ");
  EXPECT_EQ(typed(U"hoaf hoafn", {.modernTone = false}), "hòa hoàn");
  EXPECT_EQ(typed(U"Vie65t Nam 2024", {.vniInput = true}), "Việt Nam 2024");
}

TEST(TypingSession, SeventyLetterRunSplitsAfter64) {
  // 64 letters compose as one word, the 65th starts a new one.
  // 64 letters compose as one word: the 65th key starts a new word, so the
  // a at 64 and the a at 65 never meet as aa -> â.
  std::u32string keys(63, U'b');
  keys += U"aaa";
  EXPECT_EQ(typed(keys), std::string(63, 'b') + "aâ");
}

TEST(KeyDecision, LetterRuleShapes) {
  TypingState s;
  TypingOptions o;
  for (char32_t k : U"vie") {
    if (k == 0) break;
    const KeyOutcome out = decideTypedKey(s, o, TypedKind::character, k);
    EXPECT_FALSE(out.swallow);  // plain appends pass
  }
  KeyOutcome e = decideTypedKey(s, o, TypedKind::character, U'e');
  EXPECT_TRUE(e.swallow);
  EXPECT_TRUE(e.inject);
  EXPECT_EQ(e.oldWord.view(), U"vie");
  EXPECT_EQ(e.newWord.view(), U"viê");
  const KeyOutcome space = decideTypedKey(s, o, TypedKind::character, U' ');
  EXPECT_FALSE(space.swallow);  // tiếng stays: nothing to restore
  EXPECT_TRUE(s.composer.word.empty());
}

TEST(KeyDecision, WordEndByEnterInjectsCorrectionThenKey) {
  TypingState s;
  TypingOptions o;
  for (char32_t k : std::u32string_view(U"zoom")) decideTypedKey(s, o, TypedKind::character, k);
  const KeyOutcome out = decideTypedKey(s, o, TypedKind::enter, 0);
  EXPECT_TRUE(out.swallow);
  EXPECT_TRUE(out.keyAfter);
  EXPECT_EQ(out.oldWord.view(), U"zôm");
  EXPECT_EQ(out.newWord.view(), U"zoom");
  EXPECT_EQ(out.suffix, 0u);
  // Same word by a space: the space travels in the batch as suffix.
  for (char32_t k : std::u32string_view(U"zoom")) decideTypedKey(s, o, TypedKind::character, k);
  const KeyOutcome sp = decideTypedKey(s, o, TypedKind::character, U' ');
  EXPECT_TRUE(sp.swallow);
  EXPECT_FALSE(sp.keyAfter);
  EXPECT_EQ(sp.suffix, U' ');
}

TEST(KeyDecision, TriggerCodes) {
  TypingOptions o;
  struct Row {
    std::u32string_view keys;
    bool ends;                 // the final space hands a code over
    std::u32string_view code;  // the code handed over
  };
  const Row rows[] = {{U";baogia ", true, U";baogia"},
                      {U";bao-gia ", false, U""},
                      {U"vie;chao ", true, U";chao"},
                      {U";ab\bc ", true, U";ac"},
                      {U";Bao_1 ", true, U";Bao_1"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    TypingState s;
    KeyOutcome last;
    for (char32_t k : r.keys) {
      last = decideTypedKey(s, o, k == 0x08 ? TypedKind::backspace : TypedKind::character, k);
      if (k == U';') {
        EXPECT_TRUE(s.composer.word.empty());  // abandoned without restore
      }
    }
    EXPECT_EQ(last.triggerEnd, r.ends);
    EXPECT_FALSE(last.swallow);
    if (r.ends) {
      EXPECT_EQ(last.trigger.view(), r.code);
    }
    EXPECT_TRUE(s.trigger.empty());
  }
  // A code longer than 64 characters is dropped at its 65th.
  TypingState s;
  decideTypedKey(s, o, TypedKind::character, U';');
  for (int i = 0; i < 63; ++i) decideTypedKey(s, o, TypedKind::character, U'x');
  EXPECT_EQ(s.trigger.size(), 64u);
  decideTypedKey(s, o, TypedKind::character, U'x');
  EXPECT_TRUE(s.trigger.empty());
}

TEST(WordChange, BackspacesThenUnits) {
  struct Row {
    std::u32string_view oldWord, newWord;
    std::u16string_view suffix;
    uint32_t backspaces;
    std::u16string_view units;
  };
  const Row rows[] = {
      {U"tiê", U"tiế", u"", 1, u"ế"},
      {U"zôm", U"zoom", u" ", 2, u"oom "},
      {U"", U"a", u"", 0, u"a"},
      {U"a", U"ab", u"", 0, u"b"},
      {U"abc", U"abc", u"", 0, u""},
      {U"ab", U"", u"\t", 2, u"\t"},
      {U"a", U"a\U0001F600", u"", 0, u"\xD83D\xDE00"},
      {U"\U0001F600x", U"\U0001F600y", u"", 1, u"y"},
      {U"a", U"\xD800", u"", 1, u"\xD800"},  // a lone surrogate goes out unchanged
  };
  WordChange change;
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.oldWord) + " -> " + test::u8(r.newWord));
    computeWordChange(r.oldWord, r.newWord, r.suffix, change);
    EXPECT_EQ(change.backspaces, r.backspaces);
    EXPECT_TRUE(change.units == r.units);
  }
}

}  // namespace
}  // namespace quillmar
