#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/composer.h"
#include "engine/tone_placement.h"
#include "test_text.h"

namespace quillmar {
namespace {

struct Case {
  std::u32string_view keys;
  std::u32string_view word;
};

// Pushes onto whatever c already holds, so a test can go on with a half-typed word; empty keys
// give an empty result.
std::u32string typeKeys(Composer& c, std::u32string_view keys) {
  Word w;
  for (char32_t k : keys) w = pushKey(c, k);
  return std::u32string(w.view());
}

void expectTyped(const std::vector<Case>& cases, bool vni, bool modern) {
  for (const Case& tc : cases) {
    SCOPED_TRACE(test::u8(tc.keys));
    Composer c;
    c.vniInput = vni;
    c.modernTone = modern;
    EXPECT_EQ(test::u8(typeKeys(c, tc.keys)), test::u8(tc.word));
    // The incremental path and the pure function must agree.
    EXPECT_EQ(test::u8(compose(c, tc.keys).word.view()), test::u8(tc.word));
  }
}

TEST(Composer, Telex) {
  expectTyped({{U"viet", U"viet"},
               {U"vieejt", U"việt"},
               {U"tieengs", U"tiếng"},
               {U"dd", U"đ"},
               {U"DDi", U"Đi"},
               {U"Dd", U"Đ"},
               {U"ddd", U"dd"},
               {U"aa", U"â"},
               {U"aaa", U"aa"},
               {U"as", U"as"},
               {U"asz", U"a"},
               {U"aszz", U"az"},
               {U"hoaf", U"hoà"},
               {U"hoafn", U"hoàn"},
               {U"uow", U"ươ"},
               {U"truwowngf", U"trường"},
               {U"truwong", U"trương"},
               {U"quow", U"quơ"},
               {U"w", U"w"},
               {U"tesla", U"tesla"},
               {U"offe", U"ofe"},
               {U"asa", U"ấ"},
               {U"nguyeenx", U"nguyễn"},
               {U"VIEEJT", U"VIỆT"},
               {U"Nguwowif", U"Người"},
               {U"giaf", U"già"},
               {U"quys", U"quý"},
               {U"chuyeenr", U"chuyển"},
               {U"ruwowuj", U"rượu"},
               {U"thuowr", U"thưở"},
               {U"khoer", U"khoẻ"},
               {U"hoaif", U"hoài"},
               {U"muaf", U"mùa"},
               {U"kiaf", U"kìa"},
               {U"quaf", U"quà"},
               {U"nhs", U"nhs"}},
              false, true);
}

TEST(Composer, TelexOldTone) {
  // Old style marks the first vowel of a final oa, oe or uy, but a closing consonant moves the
  // mark to the second, as in hoàn.
  expectTyped({{U"hoaf", U"hòa"},
               {U"hoafn", U"hoàn"},
               {U"khoer", U"khỏe"},
               {U"thuys", U"thúy"},
               {U"quys", U"qúy"},
               {U"toets", U"toét"},
               {U"huyfnh", U"huỳnh"}},
              false, false);
}

TEST(Composer, Vni) {
  // A digit with nothing to act on stays in the word: in a10 the 0 removes the tone set by 1,
  // while in a0 there is none to remove.
  expectTyped({{U"a6", U"â"},
               {U"d9", U"đ"},
               {U"da9", U"đa"},
               {U"tu7", U"tư"},
               {U"uo7", U"ươ"},
               {U"a8", U"ă"},
               {U"a1", U"á"},
               {U"a11", U"a1"},
               {U"a10", U"a"},
               {U"a0", U"a0"},
               {U"vie65t", U"việt"},
               {U"truong72", U"trường"},
               {U"D9i", U"Đi"},
               {U"d9d9", U"đđ"},
               {U"as", U"as"},
               {U"aw", U"aw"}},
              true, true);
}

TEST(Composer, EnglishWordsBypassInAnyCase) {
  for (std::u32string_view keys : {U"OFFICE", U"Office", U"office", U"Password", U"settings"}) {
    SCOPED_TRACE(test::u8(keys));
    Composer c;
    const ComposeResult r = compose(c, keys);
    EXPECT_EQ(r.word.view(), keys);
    EXPECT_FALSE(r.undone);
    EXPECT_EQ(typeKeys(c, keys), keys);
  }
}

TEST(Composer, UndoneIsReported) {
  Composer c;
  EXPECT_TRUE(compose(c, U"ddd").undone);
  EXPECT_TRUE(compose(c, U"class").undone);
  EXPECT_FALSE(compose(c, U"tieengs").undone);
  EXPECT_FALSE(compose(c, U"as").undone);  // listed: returned before any rule
}

TEST(Composer, EraseLastMakesComposedLettersRaw) {
  Composer c;
  typeKeys(c, U"vieejt");
  eraseLast(c);
  // Erasing swaps the raw keys for the composed letters: the six keys typed become the three
  // letters v, i, ệ.
  EXPECT_EQ(c.rawKeys.view(), U"việ");
  EXPECT_EQ(c.word.view(), U"việ");
  EXPECT_EQ(pushKey(c, U't').view(), U"việt");
  EXPECT_EQ(pushKey(c, U'j').view(), U"việt");  // j re-applies nặng
  // The earlier aa can no longer be undone by repetition.
  Composer d;
  typeKeys(d, U"aa");
  eraseLast(d);
  EXPECT_TRUE(d.word.empty());
  typeKeys(d, U"aa");
  pushKey(d, U'b');
  eraseLast(d);
  // The â now counts as a typed letter, so a is appended; after the raw keys aa it would have
  // given aa.
  EXPECT_EQ(pushKey(d, U'a').view(), U"âa");
}

TEST(Composer, StyleFlagChangeRecomposesWholeWord) {
  Composer c;
  typeKeys(c, U"hoa");
  c.modernTone = false;
  EXPECT_EQ(pushKey(c, U'f').view(), U"hòa");
  c.modernTone = true;
  // The mark must leave the o, so merely appending n to the shown word would give hòan.
  EXPECT_EQ(pushKey(c, U'n').view(), U"hoàn");
}

// The key-by-key update against the rebuild from all raw keys, on random
// Telex and VNI words: style flags changed mid-word, Backspaces, runs up to
// the 64-key bound, and the word end with and without the restore.
TEST(Composer, StepsMatchRebuild) {
  constexpr std::u32string_view kTelex = U"aaeeoouuiydddwwsfrxjzqAEOUIDWSFRXJZbcghnmt";
  constexpr std::u32string_view kVni = U"aeouiydAEOUDqbcghnt0123456789966778";
  std::mt19937 rng(37);
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int word = 0; word < 6000; ++word) {
    Composer c;
    c.vniInput = pick(2) == 0;
    c.modernTone = pick(2) == 0;
    c.restoreEnglish = pick(4) != 0;
    const bool longRun = pick(8) == 0;
    const std::size_t actions = longRun ? 70 : 1 + pick(12);
    std::u32string trace;
    for (std::size_t a = 0; a < actions; ++a) {
      const std::size_t what = pick(40);
      if (!longRun && what == 0 && !c.word.empty()) {
        eraseLast(c);
        trace += U'<';
        continue;
      }
      if (!longRun && what == 1) {
        c.modernTone = !c.modernTone;
        trace += U'|';
      }
      if (c.rawKeys.size() > kMaxWordKeys - 1) reset(c);
      const std::u32string_view keys = c.vniInput ? kVni : kTelex;
      const char32_t key = keys[pick(keys.size())];
      trace += key;
      const Word before = c.word;
      const Word typed = pushKey(c, key);
      SCOPED_TRACE(test::u8(trace) + (c.vniInput ? " vni" : " telex") +
                   (c.modernTone ? " modern" : " old"));
      ASSERT_EQ(test::u8(typed.view()), test::u8(compose(c, c.rawKeys.view()).word.view()));
      ASSERT_EQ(typed, c.word);
      // The key decision compares only from changedFrom on: nothing before it moved.
      const std::size_t kept = std::min<std::size_t>({c.changedFrom, before.size(), c.word.size()});
      ASSERT_EQ(before.view().substr(0, kept), c.word.view().substr(0, kept));
    }
    SCOPED_TRACE(test::u8(trace));
    const Word expected = finishWordByRebuild(c);
    ASSERT_EQ(test::u8(finishWord(c).view()), test::u8(expected.view()));
    EXPECT_TRUE(c.rawKeys.empty() && c.word.empty());
  }
}

TEST(Composer, LongRunStaysComposed) {
  // The 64-key bound: every key of the run composes like the rebuild, tones
  // and shapes far from the end included.
  const std::u32string_view run =
      U"nguwowifvieejtnamtruwowngfhocjsinhvieenkinhdoanhthuwowngmaijddieenthoaij";
  Composer c;
  for (std::size_t i = 0; i < kMaxWordKeys; ++i) {
    pushKey(c, run[i]);
    ASSERT_EQ(c.word, compose(c, c.rawKeys.view()).word) << i;
  }
  EXPECT_EQ(c.word.view(), c.rawKeys.view());  // vowels split by consonants: the keys show
  Composer d;
  for (int i = 0; i < 20; ++i) {
    pushKey(d, U'u');
    pushKey(d, U'o');
  }
  pushKey(d, U'w');
  pushKey(d, U'n');
  pushKey(d, U'g');
  pushKey(d, U'f');
  EXPECT_EQ(test::u8(d.word.view()), test::u8(compose(d, d.rawKeys.view()).word.view()));
}

TEST(TonePlacement, PlaceTone) {
  struct Row {
    std::u32string_view word;
    int tone;
    bool modern;
    std::u32string_view result;
  };
  const Row rows[] = {
      {U"hoa", 2, true, U"hoà"},     {U"khoe", 3, true, U"khoẻ"},  {U"thuy", 1, true, U"thuý"},
      {U"hoa", 2, false, U"hòa"},    {U"khoe", 3, false, U"khỏe"}, {U"thuy", 1, false, U"thúy"},
      {U"hoan", 2, true, U"hoàn"},   {U"hoan", 2, false, U"hoàn"}, {U"gia", 2, true, U"già"},
      {U"gia", 2, false, U"già"},    {U"kia", 2, true, U"kìa"},    {U"qua", 2, true, U"quà"},
      {U"mua", 2, true, U"mùa"},     {U"hoai", 2, true, U"hoài"},  {U"nguyên", 4, true, U"nguyễn"},
      {U"quy", 1, false, U"qúy"},    {U"quy", 1, true, U"quý"},    {U"áó", 5, true, U"ạo"},
      {U"TIÊNG", 1, true, U"TIẾNG"}, {U"Gia", 2, true, U"Già"},    {U"khuyu", 3, true, U"khuỷu"},
      {U"tươi", 3, true, U"tưởi"},   {U"oaia", 1, true, U"óaia"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.word) + " tone " + std::to_string(r.tone));
    std::u32string w(r.word);
    EXPECT_TRUE(placeTone(w, r.tone, r.modern));
    EXPECT_EQ(test::u8(w), test::u8(r.result));
  }
  std::u32string nh = U"nh";
  EXPECT_FALSE(placeTone(nh, 1, true));
  EXPECT_EQ(nh, U"nh");
  std::u32string empty;
  EXPECT_FALSE(placeTone(empty, 1, true));
}

TEST(TonePlacement, ApplyShape) {
  struct Row {
    std::u32string_view word;
    int mark;
    std::u32string_view result;
  };
  const Row rows[] = {{U"toan", 6, U"toân"}, {U"tuan", 10, U"tuăn"}, {U"uo", 7, U"ươ"},
                      {U"tu", 7, U"tư"},     {U"Quo", 10, U"Quơ"},   {U"thuo", 10, U"thươ"},
                      {U"ó", 7, U"ớ"},       {U"Á", 8, U"Ắ"},        {U"âu", 10, U"âư"},
                      {U"UO", 10, U"ƯƠ"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(test::u8(r.word) + " mark " + std::to_string(r.mark));
    std::u32string w(r.word);
    EXPECT_TRUE(applyShape(w, r.mark));
    EXPECT_EQ(test::u8(w), test::u8(r.result));
  }
  for (auto [word, mark] : {std::pair{U"b", 10}, {U"â", 6}, {U"e", 8}, {U"i", 7}}) {
    std::u32string w(word);
    EXPECT_FALSE(applyShape(w, mark));
    EXPECT_EQ(w, word);
  }
}

}  // namespace
}  // namespace quillmar
