#include <gtest/gtest.h>

#include "tools/utf8_io.h"

namespace quillmar::cli {
namespace {

// Same table on Linux and under Windows, whose converter is the system's.
TEST(CliText, Utf8InReplacesEachBadByte) {
  struct Row {
    std::string_view bytes;
    std::u32string_view text;
  };
  const Row rows[] = {
      {"", U""},
      {"Ti\xE1\xBA\xBFng", U"Tiếng"},
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
      {std::string_view("a\0b", 3), std::u32string_view(U"a\0b", 3)},
      {"a\x80"
       "b",
       U"a\uFFFDb"},                                      // stray continuation byte
      {"\xC3", U"\uFFFD"},                                // cut short at the end
      {"\xE1\xBA!", U"\uFFFD\uFFFD!"},                    // cut short: each byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF\xC3\xA0", U"\uFFFDà"},                       // the good character after a bad byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_TRUE(decodeUtf8(row.bytes) == row.text);
  }
}

TEST(CliText, Utf8OutReplacesWhatIsNoCharacter) {
  struct Row {
    std::u32string text;
    std::string_view bytes;
  };
  const Row rows[] = {
      {U"", ""},
      {U"đường", "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng"},
      {U"\U0001F600", "\xF0\x9F\x98\x80"},
      {U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {{U'a', 0xD800, 0xDC00}, "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogates are no characters
      {{0x110000, U'z'}, "\xEF\xBF\xBDz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(encodeUtf8(row.text), row.bytes);
  }
}

}  // namespace
}  // namespace quillmar::cli
