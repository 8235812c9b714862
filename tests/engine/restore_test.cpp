#include <gtest/gtest.h>

#include "engine/composer.h"
#include "engine/english_words.h"
#include "test_text.h"

namespace quillmar {
namespace {

struct RestoreCase {
  std::u32string_view keys;
  std::u32string_view shown;  // the word after the last key
  std::u32string_view final;  // what finishWord returns
};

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

TEST(Restore, RestoreOff) {
  const RestoreCase cases[] = {
      {U"zoom", U"zôm", U"zôm"}, {U"fix", U"fĩ", U"fĩ"}, {U"office", U"office", U"office"}};
  for (const RestoreCase& tc : cases) expectRestore(tc, false);
}

TEST(Restore, EnglishListLookupIgnoresCase) {
  for (std::u32string_view w : {U"address", U"ADDRESS", U"YouR", U"as", U"tomorrow"}) {
    EXPECT_TRUE(isEnglishWord(w)) << test::u8(w);
  }
  for (std::u32string_view w : {U"", U"addresses", U"zoom", U"ás", U"a"}) {
    EXPECT_FALSE(isEnglishWord(w)) << test::u8(w);
  }
}

TEST(Restore, SyllableShape) {
  const std::pair<std::u32string_view, bool> cases[] = {
      {U"tiếng", true},   {U"nghiêng", true}, {U"đường", true}, {U"a", true},
      {U"khuỷu", true},   {U"Trường", true},  {U"oaia", false}, {U"", false},
      {U"zôm", false},    {U"fĩ", false},     {U"str", false},  {U"anhs", false},
      {U"baogio", false}, {U"nh", false},     {U"quý", true},   {U"gì", true}};
  for (auto [word, valid] : cases) {
    SCOPED_TRACE(test::u8(word));
    EXPECT_EQ(isValidSyllable(word), valid);
  }
}

}  // namespace
}  // namespace quillmar
