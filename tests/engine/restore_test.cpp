/*
 * Types words into a Composer key by key and checks both the text shown on the way and the text
 * left when the word ends. With restoreEnglish set, finishWord may give back the typed keys in
 * place of the composed word; with it off, the composed word stands. The other tests cover two
 * lookups on whole words: isEnglishWord, compared with a plain set, and isValidSyllable, in its
 * form with a vowel mask and its form without.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/composer.h"
#include "engine/english_words.h"
#include "engine/vowel_table.h"
#include "test_text.h"

namespace quillmar {
namespace {

struct RestoreCase {
  std::u32string_view keys;
  std::u32string_view shown;  // the word after the last key
  std::u32string_view final;  // what finishWord returns
};

// Every call uses a new Composer, so no case inherits letters from the one before. finishWord
// leaves rawKeys and word empty, which is why the shown text is taken from pushKey before the word
// is finished.
void expectRestore(const RestoreCase& tc, bool restore) {
  SCOPED_TRACE(test::u8(tc.keys) + (restore ? " restore on" : " restore off"));
  Composer c;
  c.restoreEnglish = restore;
  Word shown;
  for (char32_t k : tc.keys) shown = pushKey(c, k);
  EXPECT_EQ(test::u8(shown.view()), test::u8(tc.shown));
  EXPECT_EQ(test::u8(finishWord(c).view()), test::u8(tc.final));
  EXPECT_TRUE(c.rawKeys.empty());
  EXPECT_TRUE(c.word.empty());
}

// zôm and fĩ, which SyllableShape lists as invalid, go back to their keys, while xông stays
// composed. clas stays as well, although its keys were class: a word that isn't Vietnamese doesn't
// always get its raw keys back.
TEST(Restore, RestoreOn) {
  const RestoreCase cases[] = {
      {U"zoom", U"zôm", U"zoom"},           {U"fix", U"fĩ", U"fix"},
      {U"office", U"office", U"office"},    {U"Office", U"Office", U"Office"},
      {U"tieengs", U"tiếng", U"tiếng"},     {U"class", U"clas", U"clas"},
      {U"windows", U"windows", U"windows"}, {U"vieejt", U"việt", U"việt"},
      {U"ZOOM", U"ZÔM", U"ZOOM"},           {U"strs", U"strs", U"strs"},
      {U"xoong", U"xông", U"xông"},         {U"nhanhs", U"nhánh", U"nhánh"},
  };
  for (const RestoreCase& tc : cases) expectRestore(tc, true);
}

// The shown column matches the one in RestoreOn for the same keys, so the setting makes its
// difference at finishWord and not while typing.
TEST(Restore, RestoreOff) {
  const RestoreCase cases[] = {
      {U"zoom", U"zôm", U"zôm"}, {U"fix", U"fĩ", U"fĩ"}, {U"office", U"office", U"office"}};
  for (const RestoreCase& tc : cases) expectRestore(tc, false);
}

// zoom is not in the list, yet RestoreOn expects it back, so a word need not be listed to be
// restored. ás must miss: the lookup folds case but not tones.
TEST(Restore, EnglishListLookupIgnoresCase) {
  for (std::u32string_view w : {U"address", U"ADDRESS", U"YouR", U"as", U"tomorrow"}) {
    EXPECT_TRUE(isEnglishWord(w)) << test::u8(w);
  }
  for (std::u32string_view w : {U"", U"addresses", U"zoom", U"ás", U"a"}) {
    EXPECT_FALSE(isEnglishWord(w)) << test::u8(w);
  }
}

TEST(Restore, EnglishListIsExactlyTheListedWords) {
  // Every listed word, and against a plain set every prefix, one-letter
  // change and extension of one: the hashed lookup has no false hits.
  const std::set<std::u32string> listed = {
      U"address",  U"password", U"office", U"staff",    U"offer",   U"access",   U"success",
      U"excel",    U"notion",   U"slack",  U"invoice",  U"report",  U"download", U"browser",
      U"server",   U"swift",    U"as",     U"is",       U"or",      U"about",    U"after",
      U"again",    U"all",      U"also",   U"and",      U"any",     U"are",      U"back",
      U"because",  U"before",   U"best",   U"but",      U"camera",  U"can",      U"chat",
      U"code",     U"copy",     U"could",  U"customer", U"date",    U"day",      U"design",
      U"do",       U"document", U"email",  U"english",  U"file",    U"first",    U"for",
      U"from",     U"game",     U"get",    U"give",     U"google",  U"great",    U"have",
      U"hello",    U"help",     U"here",   U"how",      U"image",   U"into",     U"just",
      U"keyboard", U"know",     U"last",   U"later",    U"like",    U"link",     U"live",
      U"look",     U"make",     U"many",   U"meeting",  U"message", U"more",     U"new",
      U"news",     U"next",     U"not",    U"note",     U"now",     U"number",   U"one",
      U"open",     U"order",    U"our",    U"out",      U"page",    U"paste",    U"payment",
      U"please",   U"project",  U"read",   U"reply",    U"right",   U"same",     U"save",
      U"send",     U"settings", U"should", U"software", U"some",    U"start",    U"store",
      U"support",  U"system",   U"take",   U"team",     U"test",    U"text",     U"thank",
      U"that",     U"the",      U"their",  U"them",     U"then",    U"there",    U"these",
      U"this",     U"time",     U"today",  U"tomorrow", U"type",    U"use",      U"user",
      U"very",     U"want",     U"was",    U"web",      U"website", U"well",     U"were",
      U"what",     U"when",     U"where",  U"which",    U"will",    U"with",     U"word",
      U"work",     U"world",    U"would",  U"write",    U"yes",     U"you",      U"your"};
  // A set drops duplicates silently, so a word entered twice above would show up here as a smaller
  // count.
  ASSERT_EQ(listed.size(), 147u);
  for (const std::u32string& w : listed) {
    EXPECT_TRUE(isEnglishWord(w)) << test::u8(w);
    // n runs up to w.size() itself, so the last pass tries the full word and letters added at its
    // end.
    for (std::size_t n = 0; n <= w.size(); ++n) {
      for (char32_t c = U'a'; c <= U'z'; ++c) {
        // substr throws when its start lies past the end, hence the min. For "or" and c = f, n = 1
        // gives "of" and "ofr"; n = 2 gives "orf" for both.
        std::u32string changed = w.substr(0, n) + c + w.substr(std::min(n + 1, w.size()));
        std::u32string longer = w.substr(0, n) + c + w.substr(n);
        for (const std::u32string& v : {w.substr(0, n), changed, longer}) {
          // Some variants are listed words themselves, such as "your" from "you", so the set
          // decides what to expect.
          EXPECT_EQ(isEnglishWord(v), listed.contains(v)) << test::u8(v);
        }
      }
    }
  }
}

TEST(Restore, SyllableShape) {
  // From ça on: letters beside a..z and đ in an onset or coda, none listed.
  const std::pair<std::u32string_view, bool> cases[] = {
      {U"tiếng", true},  {U"nghiêng", true}, {U"đường", true},   {U"a", true},     {U"khuỷu", true},
      {U"Trường", true}, {U"oaia", false},   {U"", false},       {U"zôm", false},  {U"fĩ", false},
      {U"str", false},   {U"anhs", false},   {U"baogio", false}, {U"nh", false},   {U"quý", true},
      {U"gì", true},     {U"NGHĨA", true},   {U"Đi", true},      {U"ngka", false}, {U"anp", false},
      {U"ça", false},    {U"[a", false},     {U"@a", false},     {U"a1", false}};
  for (auto [word, valid] : cases) {
    SCOPED_TRACE(test::u8(word));
    EXPECT_EQ(isValidSyllable(word), valid);
    // The composer's form, with the vowels given as a mask.
    uint64_t vowels = 0;
    // Bit i stands for word[i], so gì gives 2 and quý gives 6. The bool is widened before the
    // shift because an int would be too narrow for high positions, and a word must stay within 64
    // letters.
    for (std::size_t i = 0; i < word.size(); ++i) vowels |= uint64_t{isVowel(word[i])} << i;
    EXPECT_EQ(isValidSyllable(word, vowels), valid);
  }
}

}  // namespace
}  // namespace quillmar
