#include "library/text_encoding.h"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// Same table on Linux and under Windows: the hand-written converters must give
// what the system code pages give.
TEST(TextEncoding, Utf8ToUtf16) {
  struct Row {
    std::string_view bytes;
    std::u16string_view text;  // empty = refused
  };
  const Row rows[] = {
      {"", u""},
      {"abc", u"abc"},
      {"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", u"Tiếng Việt"},
      {"\xC3\xA0\r\n\xC4\x91", u"à\r\nđ"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},  // highest code point
      {"\xEF\xBF\xBE", u"\xFFFE"},          // noncharacter is valid
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
      {"\x80", u""},              // stray continuation byte
      {"a\xC3", u""},             // cut short
      {"\xC0\xAF", u""},          // overlong "/"
      {"\xE0\x80\xAF", u""},      // overlong, three bytes
      {"\xED\xA0\x80", u""},      // encoded surrogate U+D800
      {"\xF4\x90\x80\x80", u""},  // above U+10FFFF
      {"\xFF", u""},
      {"ok \xE1\xBA", u""},  // one bad sequence refuses the whole text
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(utf8ToUtf16(row.bytes), row.text);
  }
}

TEST(TextEncoding, Utf16ToUtf8ReplacesLoneSurrogates) {
  struct Row {
    std::u16string_view text;
    std::string_view bytes;
  };
  const Row rows[] = {
      {u"", ""},
      {u"Đường", "\xC4\x90\xC6\xB0\xE1\xBB\x9D\x6E\x67"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\xD800", "a\xEF\xBF\xBD"},  // high surrogate at the end
      {u"\xDC00z", "\xEF\xBF\xBDz"},  // low surrogate first
      {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {u"\xFFFF", "\xEF\xBF\xBF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(utf16ToUtf8(row.text), row.bytes);
  }
}

TEST(TextEncoding, EveryUnitRoundTrips) {
  std::u16string all;
  for (char32_t u = 1; u < 0x10000; ++u) {
    if (u < 0xD800 || u > 0xDFFF) all += static_cast<char16_t>(u);
  }
  EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(all)), all);
}

}  // namespace
}  // namespace quillmar
