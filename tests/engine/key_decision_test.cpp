#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(TypingSession, DongSignAfterANumberSurvivesTheRestore) {
  struct Row {
    std::u32string_view keys;
    std::string_view restoreOn;
    std::string_view restoreOff;
  };
  const Row rows[] = {
      {U"150.000dd", "150.000đ", "150.000đ"},
      {U"gia 350.000dd nhes", "gia 350.000đ nhé", "gia 350.000đ nhé"},
      {U"150,000dd, 20dd.", "150,000đ, 20đ.", "150,000đ, 20đ."},
      {U"12DD", "12Đ", "12Đ"},
      // Only right after a digit, and only the sign itself.
      {U"35kdd", "35kdd", "35kđ"},
      {U"150. dd", "150. dd", "150. đ"},
      {U"150.dd", "150.dd", "150.đ"},
      {U"150ddd", "150dd", "150dd"},
      {U"150dda", "150đa", "150đa"},
      {U"1\bdd", "dd", "đ"},
      {U"add 1 dd", "add 1 dd", "ađ 1 đ"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    EXPECT_EQ(typed(r.keys), r.restoreOn);
    EXPECT_EQ(typed(r.keys, {.restoreEnglish = false}), r.restoreOff);
  }
  // VNI: the number is part of the word and d9 is the sign.
  EXPECT_EQ(typed(U"150.000d9 150000D9", {.vniInput = true}), "150.000đ 150000Đ");
  EXPECT_EQ(typed(U"35kd9 a1d9", {.vniInput = true}), "35kd9 a1d9");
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

// A cell that shows the rest of the only remembered entry that starts with
// its text, selected, after each typed character (as spreadsheets do); a
// Backspace or a typed character first replaces the selection.
struct SuggestingCell {
  std::vector<std::u16string> entries;
  std::u16string text;
  std::size_t selectionFrom = 0;  // the selection runs to the end

  static char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
  void type(char16_t c) {
    text.erase(selectionFrom);
    text.push_back(c);
    selectionFrom = text.size();
    const std::u16string* only = nullptr;
    int matches = 0;
    for (const std::u16string& e : entries) {
      bool prefix = e.size() > text.size();
      for (std::size_t i = 0; prefix && i < text.size(); ++i)
        prefix = lower(e[i]) == lower(text[i]);
      if (prefix) only = &e, ++matches;
    }
    if (matches == 1) text += only->substr(text.size());
  }
  void backspace() {
    if (selectionFrom < text.size()) {
      text.erase(selectionFrom);
    } else if (!text.empty()) {
      text.pop_back();
    }
    selectionFrom = text.size();
  }
  void apply(const WordChange& change) {
    if (change.guardFirst) type(kSelectionGuard);
    for (uint32_t i = 0; i < change.backspaces; ++i) backspace();
    for (char16_t u : change.units) type(u);
  }
};

std::u16string typedIntoCell(std::u32string_view keys, bool guard) {
  SuggestingCell cell{{u"Oanh", u"Hair", u"Dau tay", u"tiepth"}};
  TypingState s;
  const TypingOptions o{.triggerCodes = false};
  WordChange change;
  for (char32_t k : keys) {
    const KeyOutcome out = decideTypedKey(s, o, TypedKind::character, k);
    const char16_t suffix[1] = {static_cast<char16_t>(out.suffix)};
    if (out.inject) {
      computeWordChange(out.oldWord.view(), out.newWord.view(), {suffix, out.suffix ? 1u : 0u},
                        change, guard);
      cell.apply(change);
    } else if (!out.swallow) {
      cell.type(static_cast<char16_t>(k));
    }
  }
  return cell.text;
}

TEST(WordChange, GuardKeepsSelectedSuggestionsFromEatingLetters) {
  struct Row {
    std::u32string_view keys;
    std::u16string_view unguarded;  // what such a cell showed before the guard
    std::u16string_view guarded;
  };
  const Row rows[] = {
      {U"oong ", u"oông ", u"ông "},   {U"haif ", u"haài ", u"hài "},
      {U"Ddaauf ", u"DĐầu ", u"Đầu "}, {U"tieeps ", u"tieếp ", u"tiếp "},
      {U"Oanh ", u"Oanh ", u"Oanh "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    EXPECT_TRUE(typedIntoCell(r.keys, false) == r.unguarded);
    EXPECT_TRUE(typedIntoCell(r.keys, true) == r.guarded);
  }
  // Only a change that erases pays for the guard: one character and its Backspace.
  WordChange change;
  computeWordChange(U"tiê", U"tiế", u"", change, true);
  EXPECT_TRUE(change.guardFirst);
  EXPECT_EQ(change.backspaces, 2u);
  computeWordChange(U"a", U"ab", u"", change, true);
  EXPECT_FALSE(change.guardFirst);
  EXPECT_EQ(change.backspaces, 0u);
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
  const KeyDownFacts pending{.composing = false, .pending = true};
  const Row rows[] = {
      {"pending: letter follows", pending, false, KeyGroup::wordKey,
       KeyDownStep::unconfirmedTranslate, true, false},
      {"pending: backspace follows", pending, false, KeyGroup::backspace,
       KeyDownStep::unconfirmedBackspace, true, false},
      {"pending: navigation resets", pending, false, KeyGroup::navigation, KeyDownStep::pass, false,
       false},
      {"pending: foreign word stays foreign", pending, true, KeyGroup::wordKey, KeyDownStep::pass,
       false, true},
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

// Keys typed before the field's reading arrives pass as typed; the reading
// then corrects what they left of the word in progress at once. Finished
// words stay as typed: the application may have changed them on its own.
TEST(KeyDecision, UnconfirmedKeysAreCorrectedOnConfirmation) {
  struct Row {
    std::u32string_view keys;  // \b: Backspace
    std::u32string_view shown;
    std::u32string_view composed;
  };
  const Row rows[] = {
      {U"tieeng", U"tieeng", U"tiêng"},
      {U"chaof", U"chaof", U"chào"},
      {U"xin", U"xin", U"xin"},
      {U"tiee\be", U"tiee", U"tie"},  // the Backspace erases ê, as it would have
      {U"aa\b\bdd", U"dd", U"đ"},
      {U"a\b", U"", U""},
      {U"tieengs vieejt ", U"", U""},
      {U"zoom vieejt", U"vieejt", U"việt"},
      {U"tieengs :) ", U"", U""},  // ":)" may be one character by now
      {U"xin, chaof", U"chaof", U"chào"},
      {U";ab ", U"", U""},  // a trigger code is not expanded afterwards
  };
  const TypingOptions o;
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    TypingState s;
    for (char32_t k : r.keys) {
      if (k == U'\b') {
        ASSERT_EQ(decideKeyDown(s, {.composing = false, .pending = true}, KeyGroup::backspace),
                  KeyDownStep::unconfirmedBackspace);
        decideUnconfirmedBackspace(s);
      } else {
        const KeyOutcome out = decideUnconfirmedKey(s, o, KeyGroup::other, 1, k);
        EXPECT_FALSE(out.swallow || out.inject || out.triggerEnd);
      }
    }
    const KeyOutcome out = confirmField(s, o);
    EXPECT_EQ(out.inject, r.shown != r.composed);
    if (out.inject) {
      EXPECT_EQ(out.oldWord.view(), r.shown);
      EXPECT_EQ(out.newWord.view(), r.composed);
    }
    EXPECT_FALSE(s.unconfirmed);
    EXPECT_FALSE(confirmField(s, o).inject);  // once only
  }
  {
    // A Backspace into a finished word: the word is not ours, its keys pass.
    TypingState back;
    for (char32_t k : std::u32string_view(U"ab "))
      decideUnconfirmedKey(back, o, KeyGroup::other, 1, k);
    decideUnconfirmedBackspace(back);
    EXPECT_TRUE(back.foreignWord);
    EXPECT_EQ(decideKeyDown(back, {.composing = false, .pending = true}, KeyGroup::wordKey),
              KeyDownStep::pass);
    EXPECT_FALSE(confirmField(back, o).inject);
  }
  {
    // Where the field can be read, all kept keys are put right while it still
    // ends with what they left; the application's own edit abandons the word.
    const auto typed = [&](std::u32string_view keys) {
      TypingState t;
      for (char32_t k : keys) decideUnconfirmedKey(t, o, KeyGroup::other, 1, k);
      return t;
    };
    TypingState whole = typed(U"tieengs vieejt ");
    const std::u16string field = u"ab tieengs vieejt ";
    const KeyOutcome out = confirmField(whole, o, &field);
    EXPECT_TRUE(out.inject);
    EXPECT_EQ(out.oldWord.view(), U"tieengs vieejt ");
    EXPECT_EQ(out.newWord.view(), U"tiếng việt ");
    TypingState edited = typed(U"tieengs :) ");
    const std::u16string changed = u"ab tieengs \u263A ";
    EXPECT_FALSE(confirmField(edited, o, &changed).inject);
    EXPECT_TRUE(edited.foreignWord);
    EXPECT_FALSE(edited.unconfirmed);
  }
  // Composition goes on inside the corrected word.
  TypingState s;
  for (char32_t k : std::u32string_view(U"tieeng"))
    decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, k);
  confirmField(s, o);
  ASSERT_EQ(decideKeyDown(s, {}, KeyGroup::wordKey), KeyDownStep::translate);
  const KeyOutcome out = decideTranslatedKey(s, o, KeyGroup::wordKey, 1, U's');
  EXPECT_EQ(out.oldWord.view(), U"tiêng");
  EXPECT_EQ(out.newWord.view(), U"tiếng");
}

TEST(KeyDecision, UnconfirmedKeysEnd) {
  const TypingOptions o;
  const auto typedTie = [&] {
    TypingState s;
    for (char32_t k : std::u32string_view(U"tiee"))
      decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, k);
    return s;
  };
  {
    TypingState s = typedTie();  // Enter: nothing injected, a new reading is asked for
    const KeyOutcome out = decideUnconfirmedKey(s, o, KeyGroup::enter, 1, U'\r');
    EXPECT_FALSE(out.swallow || out.inject);
    EXPECT_TRUE(out.staleInput);
    EXPECT_FALSE(confirmField(s, o).inject);
  }
  {
    TypingState s = typedTie();  // a cursor key: the same
    EXPECT_EQ(decideKeyDown(s, {.composing = false, .pending = true}, KeyGroup::navigation),
              KeyDownStep::pass);
    EXPECT_FALSE(confirmField(s, o).inject);
  }
  {
    TypingState s = typedTie();  // confirmed by the hook without confirmField: abandoned
    EXPECT_EQ(decideKeyDown(s, {}, KeyGroup::wordKey), KeyDownStep::pass);
    EXPECT_TRUE(s.foreignWord);
  }
  {
    TypingState s = typedTie();  // the reading said no: the keys stay, the word is foreign
    EXPECT_EQ(decideKeyDown(s, {.composing = false}, KeyGroup::wordKey), KeyDownStep::pass);
    EXPECT_FALSE(s.unconfirmed);
  }
  {
    TypingState s;  // more keys than a word can hold: the rest passes, nothing corrected
    for (int i = 0; i < 70; ++i) {
      if (decideKeyDown(s, {.composing = false, .pending = true}, KeyGroup::wordKey) ==
          KeyDownStep::unconfirmedTranslate) {
        decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, U'a');
      }
    }
    EXPECT_TRUE(s.foreignWord);
    EXPECT_FALSE(confirmField(s, o).inject);
  }
}

TEST(KeyDecision, FocusMovedByTheFirstLetter) {
  struct Row {
    std::u32string_view keys;
    bool byLetter;
    bool unconfirmed;
    bool foreign;
  };
  const Row rows[] = {
      {U"t", true, true, false},   // the grid opened its editor with the letter in it
      {U"t", false, false, true},  // any other focus move
      {U"ti", true, false, true},  // the editor was open already
      {U"", true, false, false},   // nothing typed
  };
  const TypingOptions o;
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.keys));
    TypingState s;
    for (char32_t k : r.keys) decideTypedKey(s, o, TypedKind::character, k);
    focusMovedDuringWord(s, r.byLetter);
    EXPECT_EQ(s.unconfirmed, r.unconfirmed);
    EXPECT_EQ(s.foreignWord, r.foreign);
  }
  {
    TypingState s;  // the letter itself was typed before the grid's reading came
    decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, U't');
    focusMovedDuringWord(s, true);
    EXPECT_TRUE(s.unconfirmed);
    decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, U'i');
    focusMovedDuringWord(s, true);  // two letters: the editor was open already
    EXPECT_FALSE(s.unconfirmed);
    EXPECT_TRUE(s.foreignWord);
  }
  TypingState s;  // the word goes on in the editor and is corrected there
  decideTypedKey(s, o, TypedKind::character, U't');
  focusMovedDuringWord(s, true);
  for (char32_t k : std::u32string_view(U"ieeng"))
    decideUnconfirmedKey(s, o, KeyGroup::wordKey, 1, k);
  const KeyOutcome out = confirmField(s, o);
  EXPECT_EQ(out.oldWord.view(), U"tieeng");
  EXPECT_EQ(out.newWord.view(), U"tiêng");
}

}  // namespace
}  // namespace quillmar
