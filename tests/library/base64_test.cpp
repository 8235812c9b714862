/*
 * Checks the Base64 encoder and decoder against fixed values and against each other, then what the
 * decoder forgives, what it refuses and how large its input may be. Malformed and overlong text
 * share one message, while a result that is too large has its own.
 */
#include "library/base64.h"

#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace quillmar {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, KnownValues) {
  struct Row {
    std::string_view bytes;
    std::string_view text;
  };
  const Row rows[] = {{"", ""},
                      {"f", "Zg=="},
                      {"fo", "Zm8="},
                      {"foo", "Zm9v"},
                      {"foob", "Zm9vYg=="},
                      {"fooba", "Zm9vYmE="},
                      {"\xFB\xFF", "+/8="}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(base64Encode(bytesOf(row.bytes)), row.text);
    EXPECT_EQ(base64Decode(row.text), bytesOf(row.bytes));
  }
}

TEST(Base64, RoundTripOfEveryLengthUpTo100) {
  // The fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 random(7);
  for (std::size_t n = 0; n <= 100; ++n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    SCOPED_TRACE(n);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
  }
}

TEST(Base64, LenientAboutPaddingAndLeftOverBits) {
  EXPECT_TRUE(base64Decode("====").empty());
  EXPECT_TRUE(base64Decode("A===").empty());
  // Zg and Zh differ only in the last of the four bits left over after the first byte, so both
  // give "f".
  EXPECT_EQ(base64Decode("Zh=="), bytesOf("f"));  // low bits dropped
}

TEST(Base64, RefusesMalformedText) {
  for (std::string_view text :
       {"Zg=", "Zm9v\nYmE=", "Zm9v YmE", "Zg=a", "Zm=v", "Zm9-", "Zm9\x80"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_EQ(test::errorOf([&] { base64Decode(text); }), "Anh base64 khong hop le");
  }
}

TEST(Base64, SizeLimits) {
  // One quartet over the text limit is refused before decoding.
  EXPECT_EQ(test::errorOf([] { base64Decode(std::string(kMaxBase64Chars + 4, 'A')); }),
            "Anh base64 khong hop le");
  // 33,333,336 characters decode to 25,000,002 bytes.
  EXPECT_EQ(test::errorOf([] { base64Decode(std::string(33'333'336, 'A')); }), "Anh qua lon");
  // One quartet fewer than the refused text: 8,333,333 quartets of three bytes make 24,999,999.
  EXPECT_EQ(base64Decode(std::string(33'333'332, 'A')).size(), 24'999'999u);
}

}  // namespace
}  // namespace quillmar
