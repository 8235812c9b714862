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

// Also with composing off (codes in English mode): then every other key,
// letters and tone keys included, passes untouched and nothing is composed.
TEST(KeyDecision, TriggerCodes) {
  TypingOptions o;
  struct Row {
    std::u32string_view keys;
    bool ends;                 // the final space hands a code over
    std::u32string_view code;  // the code handed over
    bool composeLetters = true;
  };
  const Row rows[] = {{U";baogia ", true, U";baogia"},
                      {U";bao-gia ", false, U""},
                      {U"vie;chao ", true, U";chao"},
                      {U";ab\bc ", true, U";ac"},
                      {U";Bao_1 ", true, U";Bao_1"},
                      {U";baogia ", true, U";baogia", false},
                      {U"vieejt ;chao ", true, U";chao", false},
                      {U"dd;ab\bc ", true, U";ac", false},
                      {U"vieejt ", false, U"", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys) + (r.composeLetters ? "" : " (codes only)"));
    o.composeLetters = r.composeLetters;
    TypingState s;
    KeyOutcome last;
    for (char32_t k : r.keys) {
      last = decideTypedKey(s, o, k == 0x08 ? TypedKind::backspace : TypedKind::character, k);
      if (k == U';') {
        EXPECT_TRUE(s.composer.word.empty());  // abandoned without restore
      }
      if (!r.composeLetters) {
        EXPECT_FALSE(last.swallow);
        EXPECT_TRUE(s.composer.rawKeys.empty());
      }
    }
    EXPECT_EQ(last.triggerEnd, r.ends);
    EXPECT_FALSE(last.swallow);
    if (r.ends) {
      EXPECT_EQ(last.trigger.view(), r.code);
    }
    EXPECT_TRUE(s.trigger.empty());
  }
  o.composeLetters = true;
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

TEST(KeyDecision, KeyGroups) {
  struct Row {
    uint32_t vk;
    KeyGroup group;
  };
  const Row rows[] = {
      {'A', KeyGroup::wordKey},     {'Z', KeyGroup::wordKey},     {'0', KeyGroup::wordKey},
      {'9', KeyGroup::wordKey},     {0x08, KeyGroup::backspace},  {0x09, KeyGroup::tab},
      {0x0D, KeyGroup::enter},      {0x20, KeyGroup::space},      {0x10, KeyGroup::shift},
      {0xA0, KeyGroup::shift},      {0xA1, KeyGroup::shift},      {0x1B, KeyGroup::navigation},
      {0x21, KeyGroup::navigation}, {0x28, KeyGroup::navigation}, {0x2E, KeyGroup::navigation},
      {0x70, KeyGroup::navigation}, {0x87, KeyGroup::navigation}, {0x88, KeyGroup::other},
      {0x29, KeyGroup::other},      {0x2D, KeyGroup::other},      {0x11, KeyGroup::other},
      {0xBA, KeyGroup::other},      {'@', KeyGroup::other},       {'[', KeyGroup::other},
      {0x6F, KeyGroup::other},      {0xA2, KeyGroup::other},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.vk);
    EXPECT_EQ(keyGroupOf(r.vk), r.group);
  }
}

// The rules before translation, from a state with the word "vi" in progress
// (or a foreign word), as the keyboard hook applies them.
TEST(KeyDecision, KeyDownRules) {
  struct Row {
    const char* what;
    KeyDownFacts facts;
    bool foreignBefore;
    KeyGroup group;
    KeyDownStep step;
    bool wordKept;
    bool foreignAfter;
  };
  const KeyDownFacts plain{};
  const KeyDownFacts moved{.focusChanged = true};
  const KeyDownFacts shortcut{.shortcutModifier = true};
  const KeyDownFacts off{.composing = false};
  const Row rows[] = {
      {"letter composes", plain, false, KeyGroup::wordKey, KeyDownStep::translate, true, false},
      {"punctuation is translated", plain, false, KeyGroup::other, KeyDownStep::translate, true,
       false},
      {"backspace rule", plain, false, KeyGroup::backspace, KeyDownStep::backspace, true, false},
      {"shift keeps the word", plain, false, KeyGroup::shift, KeyDownStep::pass, true, false},
      {"navigation resets", plain, false, KeyGroup::navigation, KeyDownStep::pass, false, false},
      {"focus change resets", moved, false, KeyGroup::wordKey, KeyDownStep::translate, false,
       false},
      {"shortcut resets", shortcut, false, KeyGroup::wordKey, KeyDownStep::pass, false, false},
      {"shortcut leaves foreign", shortcut, true, KeyGroup::space, KeyDownStep::pass, false, true},
      {"off: letter makes foreign", off, false, KeyGroup::wordKey, KeyDownStep::pass, false, true},
      {"off: backspace makes foreign", off, false, KeyGroup::backspace, KeyDownStep::pass, false,
       true},
      {"off: space clears", off, true, KeyGroup::space, KeyDownStep::pass, false, false},
      {"off: tab clears", off, true, KeyGroup::tab, KeyDownStep::pass, false, false},
      {"off: enter clears", off, true, KeyGroup::enter, KeyDownStep::pass, false, false},
      {"off: other keeps", off, true, KeyGroup::other, KeyDownStep::pass, false, true},
      {"off: shift keeps clear", off, false, KeyGroup::shift, KeyDownStep::pass, false, false},
      {"foreign: letter passes", plain, true, KeyGroup::wordKey, KeyDownStep::pass, false, true},
      {"foreign: backspace passes", plain, true, KeyGroup::backspace, KeyDownStep::pass, false,
       true},
      {"foreign: space clears", plain, true, KeyGroup::space, KeyDownStep::pass, false, false},
      {"foreign: enter clears", plain, true, KeyGroup::enter, KeyDownStep::pass, false, false},
  };
  const TypingOptions o;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TypingState s;
    for (char32_t k : std::u32string_view(U"vi")) decideTypedKey(s, o, TypedKind::character, k);
    s.trigger.push_back(U';');  // not together when typed; here to see that both are dropped
    s.foreignWord = r.foreignBefore;
    EXPECT_EQ(decideKeyDown(s, r.facts, r.group), r.step);
    EXPECT_EQ(s.composer.word.view() == U"vi", r.wordKept);
    EXPECT_EQ(!s.trigger.empty(), r.wordKept);
    EXPECT_EQ(s.foreignWord, r.foreignAfter);
  }
}

TEST(KeyDecision, TranslatedKeys) {
  const TypingOptions o;
  const auto typedZoom = [&] {
    TypingState s;
    for (char32_t k : std::u32string_view(U"zoom")) decideTypedKey(s, o, TypedKind::character, k);
    return s;
  };
  {
    TypingState s = typedZoom();  // a dead key abandons the word without restore
    const KeyOutcome out = decideTranslatedKey(s, o, KeyGroup::other, -1, 0);
    EXPECT_FALSE(out.swallow);
    EXPECT_TRUE(s.composer.word.empty());
  }
  {
    TypingState s = typedZoom();  // no character or several: the same
    EXPECT_FALSE(decideTranslatedKey(s, o, KeyGroup::other, 2, U'x').swallow);
    EXPECT_TRUE(s.composer.word.empty());
  }
  for (const KeyGroup g : {KeyGroup::tab, KeyGroup::enter}) {
    for (const int count : {0, 1, 2}) {  // Tab/Enter whatever the translation gave
      TypingState s = typedZoom();
      const KeyOutcome out = decideTranslatedKey(s, o, g, count, U'\t');
      EXPECT_TRUE(out.staleInput);
      EXPECT_TRUE(out.keyAfter);
      EXPECT_EQ(out.newWord.view(), U"zoom");
    }
  }
  {
    TypingState s = typedZoom();  // a dead key before Tab's rule: nothing restored
    const KeyOutcome out = decideTranslatedKey(s, o, KeyGroup::tab, -1, 0);
    EXPECT_FALSE(out.staleInput);
    EXPECT_FALSE(out.swallow);
  }
  {
    TypingState s = typedZoom();
    const KeyOutcome out = decideTranslatedKey(s, o, KeyGroup::space, 1, U' ');
    EXPECT_FALSE(out.staleInput);
    EXPECT_EQ(out.suffix, U' ');
    EXPECT_EQ(out.newWord.view(), U"zoom");
  }
}

TEST(KeyDecision, AbandonedWordBecomesForeign) {
  const TypingOptions o;
  TypingState s;
  abandonWord(s);
  EXPECT_FALSE(s.foreignWord);  // nothing was in progress
  decideTypedKey(s, o, TypedKind::character, U'v');
  abandonWord(s);
  EXPECT_TRUE(s.foreignWord);
  EXPECT_TRUE(s.composer.rawKeys.empty());
}

}  // namespace
}  // namespace quillmar
