#include <gtest/gtest.h>

#include "library/readable_text.h"

namespace quillmar {
namespace {

TEST(ReadableText, InvalidBytesShownAsHex) {
  struct Row {
    std::string_view bytes, readable, terminal;
  };
  const Row rows[] = {
      {"Ch\xC3\xA0o", "Ch\xC3\xA0o", "Ch\xC3\xA0o"},           // valid UTF-8 kept
      {"\xFF\xFE{", "\\xFF\\xFE{", "\\xFF\\xFE{"},             // a UTF-16 file's byte-order mark
      {"a\xC3", "a\\xC3", "a\\xC3"},                           // cut short
      {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // encoded surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
      {"\x1B[31mred\x07", "\x1B[31mred\x07", "\\x1B[31mred\\x07"},  // only the terminal escapes
      {"a\r\nb\tc\x7F", "a\r\nb\tc\x7F", "a\\x0D\\x0Ab\\x09c\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\xC2\x9B"
       "2J",
       "\\u009B2J"},                         // C1 control sequence introducer
      {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},  // no-break space is no control
      {"a\\x1B", "a\\x1B", "a\\\\x1B"},      // a backslash stays unambiguous
      {"", "", ""},
      // Long runs, looked at eight bytes at a time: what stops a run at any place in it.
      {"abcdefghijklmno\x1Bpqrstuvwxyz0123\\456789ABCDEFG\x7FHIJKLMNOP\xC3\xA0QRSTUVWX\xFF",
       "abcdefghijklmno\x1Bpqrstuvwxyz0123\\456789ABCDEFG\x7FHIJKLMNOP\xC3\xA0QRSTUVWX\\xFF",
       "abcdefghijklmno\\x1Bpqrstuvwxyz0123\\\\456789ABCDEFG\\x7FHIJKLMNOP\xC3\xA0QRSTUVWX\\xFF"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.bytes));
    EXPECT_EQ(readableText(r.bytes), r.readable);
    EXPECT_EQ(terminalSafeText(r.bytes), r.terminal);
  }
}

}  // namespace
}  // namespace quillmar
