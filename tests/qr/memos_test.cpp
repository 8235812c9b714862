/*
 * Tests where the memo of a payment comes from: a drawn wish, a fixed text or nothing. The mode
 * has no field of its own but is read from the random flag and the default memo, so setMemoMode
 * and memoModeOf must agree on how they use them. memoForPicture turns the mode into folded text,
 * which buildVietQrPayload then has to accept. nextWish keeps its place between calls, so what it
 * returns depends on earlier draws.
 */
#include "qr/memos.h"

#include <gtest/gtest.h>

#include <set>

#include "library/text_encoding.h"
#include "qr/vietqr_payload.h"

namespace quillmar {
namespace {

// Holds the BIN instead of an alias, because the tests hand it to buildVietQrPayload without going
// through resolveBank.
QrProfile bankAccount() {
  QrProfile p;
  p.bankID = "970436";
  p.accountNumber = "0123456789";
  return p;
}

TEST(Wishes, EveryWishIsAValidMemo) {
  std::set<std::string_view> distinct(kWishes.begin(), kWishes.end());
  EXPECT_EQ(distinct.size(), 30u);
  const QrProfile account = bankAccount();
  for (std::string_view wish : kWishes) {
    SCOPED_TRACE(wish);
    EXPECT_LE(wish.size(), 24u);
    EXPECT_NO_THROW(buildVietQrPayload(account, wish));
  }
  EXPECT_FALSE(distinct.contains(kSampleWish));
  EXPECT_NO_THROW(buildVietQrPayload(account, kSampleWish));
}

TEST(Wishes, EachRunOf30CoversTheListAndNothingRepeatsTwiceInARow) {
  // The bag may be part-way through a run: finish it first.
  std::string previous = nextWish();
  // The first draw counts too: a refill may start with it again.
  std::set<std::string> seen{previous};
  for (int guard = 0; guard < 30; ++guard) {
    std::string w = nextWish();
    ASSERT_NE(w, previous);
    previous = w;
    if (!seen.insert(w).second) {
      seen = {w};  // first repeat: a refill happened before w
      break;
    }
  }
  // Now `previous` is the first draw of a run; 29 more complete it.
  for (int i = 0; i < 29; ++i) {
    std::string w = nextWish();
    ASSERT_NE(w, previous);
    ASSERT_TRUE(seen.insert(w).second) << w;
    previous = w;
  }
  EXPECT_EQ(seen.size(), 30u);
  for (int i = 0; i < 3000; ++i) {  // 100 refills
    std::string w = nextWish();
    ASSERT_NE(w, previous) << i;
    previous = std::move(w);
  }
}

TEST(MemoModes, StorageAndReading) {
  QrProfile p;
  EXPECT_EQ(memoModeOf(p), MemoMode::random);  // a new profile
  setMemoMode(p, MemoMode::fixed, "Cảm ơn anh");
  EXPECT_FALSE(p.randomMemo);
  EXPECT_EQ(p.defaultMemo, "Cảm ơn anh");
  EXPECT_EQ(memoModeOf(p), MemoMode::fixed);
  EXPECT_EQ(memoForPicture(p), "CAM ON ANH");

  setMemoMode(p, MemoMode::empty, "still in the field");
  EXPECT_EQ(p.defaultMemo, "");
  EXPECT_EQ(memoModeOf(p), MemoMode::empty);
  EXPECT_EQ(memoForPicture(p), "");
  const std::string payload = buildVietQrPayload(bankAccount(), memoForPicture(p));
  // The ten searched characters are the country field followed at once by the header of field 63.
  // Four CRC digits come after them, hence 14 from the end.
  EXPECT_EQ(payload.find("5802VN6304"), payload.size() - 14);  // no field 62

  setMemoMode(p, MemoMode::random, "kept, not used");
  EXPECT_TRUE(p.randomMemo);
  EXPECT_EQ(p.defaultMemo, "kept, not used");
  const std::string wish = memoForPicture(p);
  EXPECT_NE(std::find(kWishes.begin(), kWishes.end(), wish), kWishes.end());

  // The number of the mode is the index, so kMemoModes must keep the order of the enum.
  EXPECT_EQ(kMemoModes[static_cast<int>(MemoMode::fixed)].button, "Cố định");
  EXPECT_EQ(kMemoModes[static_cast<int>(MemoMode::empty)].hint,
            "QR không kèm nội dung chuyển khoản.");
}

TEST(MemoModes, FixedMemoRules) {
  QrProfile p = bankAccount();
  // 26 letters are one over the limit. The handler rethrows so that both the message and the
  // exception type are checked.
  setMemoMode(p, MemoMode::fixed, std::string(26, 'a'));
  EXPECT_THROW(
      {
        try {
          buildVietQrPayload(p, memoForPicture(p));
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "Noi dung CK toi da 25 ky tu khong dau");
          throw;
        }
      },
      std::runtime_error);
  setMemoMode(p, MemoMode::fixed, "Giá €");
  EXPECT_THROW(memoForPicture(p), std::runtime_error);
}

}  // namespace
}  // namespace quillmar
