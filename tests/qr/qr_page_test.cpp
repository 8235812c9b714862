/*
 * Tests the logic of the QR account page without a window: texts from the fields become a profile,
 * and a profile becomes texts again. Loading a saved account and reading it back must give an
 * equal profile, or the page would ask about edits that nobody made. For that reason
 * qrProfileFromPage also takes the saved bank name. validateQrAccount then judges the finished
 * profile, not the raw texts.
 */
#include <gtest/gtest.h>

#include "qr/qr_page.h"
#include "tests/error_text.h"

namespace quillmar {
namespace {

using test::errorOf;

constexpr const char* kBankMessage = "Nhap BIN ngan hang 6 so va so tai khoan 6-19 ky tu";

// The holder name is fixed and the amount empty, so the rows below vary just bank, account and
// memo.
QrPageTexts page(std::u16string bank, std::u16string account, std::u16string memo = u"") {
  return {std::move(bank), std::move(account), u"NGUYEN VAN A", u"", std::move(memo)};
}

TEST(QrPageRead, TextsBecomeTheProfile) {
  struct Row {
    QrPageTexts texts;
    MemoMode mode;
    QrProfile want;
  };
  // "A - B - C" is stored as "A", while "MB Bank" has no separator and stays whole. Spaces are
  // kept as typed, so they count as edits and are left for later steps to handle.
  const Row rows[] = {
      // A picked entry is stored as its alias, as typed.
      {page(u"BIDV - BIDV", u"0123456789"),
       MemoMode::random,
       {"BIDV", "0123456789", "NGUYEN VAN A", "", "", true}},
      // Only the first " - " cuts; a typed name stays whole.
      {page(u"MB Bank", u"01234"),
       MemoMode::random,
       {"MB Bank", "01234", "NGUYEN VAN A", "", "", true}},
      {page(u"A - B - C", u"x"), MemoMode::random, {"A", "x", "NGUYEN VAN A", "", "", true}},
      // No trimming anywhere.
      {{u" vcb", u" 0123 ", u"", u" 5000", u" Cảm ơn "},
       MemoMode::fixed,
       {" vcb", " 0123 ", "", " 5000", " Cảm ơn ", false}},
      // Random keeps the memo text it does not use; empty mode drops it.
      {page(u"VCB", u"0123456789", u"ç€"),
       MemoMode::random,
       {"VCB", "0123456789", "NGUYEN VAN A", "", "ç€", true}},
      {page(u"VCB", u"0123456789", u"CAM ON"),
       MemoMode::empty,
       {"VCB", "0123456789", "NGUYEN VAN A", "", "", false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.want.bankID + "|" + row.want.accountNumber);
    EXPECT_EQ(qrProfileFromPage(row.texts, row.mode), row.want);
  }
}

TEST(QrPageRead, LoadThenReadGivesTheSavedAccountBack) {
  const QrProfile saved[] = {
      {"BIDV", "0123456789", "Lê Thị B", "50000", "", true},
      {"970436", "0123456789", "", "", "Cảm ơn anh", false},
      {"VCB", "0123456789", "", "", "", false},
      // Names with " - " (from a backup or another edition) are shown and read whole.
      {"Ngân hàng - chi nhánh", "1", "", "", "", true},
      {"A - B - C", "1", "", "", "", true},
      {"VCB - Vietcombank", "0123456789", "", "", "", true},  // the list's own form
      {" - ", "1", "", "", "", true},
      {"", "", "", "", "", true},
  };
  for (const QrProfile& s : saved) {
    SCOPED_TRACE(s.bankID);
    // The saved bank is passed so that an untouched field is not cut: without it "A - B - C" would
    // come back as "A" and count as a change. The mode is passed too, because the texts do not
    // carry it.
    const QrProfile back = qrProfileFromPage(qrPageTextsOf(s), memoModeOf(s), s.bankID);
    EXPECT_EQ(back, s);
    EXPECT_FALSE(qrPageUnsaved(back, s));
  }
}

TEST(QrPageRead, AChangedBankFieldIsCutAtItsFirstDash) {
  struct Row {
    std::string savedBank;
    std::u16string field;
    std::string want;
  };
  // The field is kept whole when it equals the saved name exactly. One trailing space in "A - B "
  // is enough to make it a new entry, which is cut to "A".
  const Row rows[] = {
      {"Ngân hàng - chi nhánh", u"VCB - Vietcombank", "VCB"},  // an entry picked over it
      {"Ngân hàng - chi nhánh", u"Ngân hàng - chi nhánh 2", "Ngân hàng"},
      {"VCB", u"VCB - Vietcombank", "VCB"},  // picking the saved bank again: no change
      {"", u"ACB - ACB", "ACB"},
      {"A - B", u"a - B", "a"},  // the comparison is exact
      {"A - B", u"A - B ", "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.savedBank);
    SCOPED_TRACE(row.want);
    const QrProfile read =
        qrProfileFromPage(page(row.field, u"1"), MemoMode::random, row.savedBank);
    EXPECT_EQ(read.bankID, row.want);
  }
}

// Fixed mode with no text stores the random flag off and an empty memo, the same two values as
// empty mode, so the two cannot be told apart after loading. Reading the page in empty mode must
// then not count as an edit.
TEST(QrPageRead, FixedModeWithEmptyMemoReloadsAsEmptyMode) {
  const QrProfile stored = qrProfileFromPage(page(u"VCB", u"0123456789"), MemoMode::fixed);
  EXPECT_EQ(memoModeOf(stored), MemoMode::empty);
  EXPECT_FALSE(qrPageUnsaved(qrProfileFromPage(qrPageTextsOf(stored), MemoMode::empty), stored));
}

TEST(QrPageUnsaved, EveryFieldCounts) {
  const QrProfile saved{"VCB", "0123456789", "A", "1000", "CAM ON", false};
  EXPECT_FALSE(qrPageUnsaved(saved, saved));
  // Each call starts from a fresh copy of the saved profile, so just one field differs at a time.
  // Comparison is exact: a change of case or a trailing space counts.
  auto changed = [&](auto change) {
    QrProfile p = saved;
    change(p);
    return qrPageUnsaved(p, saved);
  };
  EXPECT_TRUE(changed([](QrProfile& p) { p.bankID = "vcb"; }));
  EXPECT_TRUE(changed([](QrProfile& p) { p.accountNumber += " "; }));
  EXPECT_TRUE(changed([](QrProfile& p) { p.accountName = "a"; }));
  EXPECT_TRUE(changed([](QrProfile& p) { p.amount.clear(); }));
  EXPECT_TRUE(changed([](QrProfile& p) { p.defaultMemo = "CAM ON "; }));
  EXPECT_TRUE(changed([](QrProfile& p) { p.randomMemo = true; }));
}

TEST(QrPageSave, Validation) {
  struct Row {
    QrPageTexts texts;
    MemoMode mode;
    std::string error;
  };
  // "MB Bank" is no alias and so gives no BIN, and "12345" is one character short of the minimum
  // of 6. The long memo folds to 28 characters, over the limit of 25. An empty memo passes in
  // fixed mode because it reads as empty mode.
  const Row rows[] = {
      {page(u"BIDV - BIDV", u"0123456789"), MemoMode::random, ""},
      {page(u"MB Bank", u"0123456789"), MemoMode::random, kBankMessage},
      {page(u"970436", u"12345"), MemoMode::random, kBankMessage},
      // Random mode checks the sample wish, not the hidden memo field.
      {page(u"VCB", u"0123456789", u"ç€ and far more than twenty-five letters"), MemoMode::random,
       ""},
      {page(u"VCB", u"0123456789", u"ç€"), MemoMode::fixed, "Noi dung QR chi dung chu va so"},
      {page(u"VCB", u"0123456789", u"Cảm ơn anh chị nhiều lắm nhé"), MemoMode::fixed,
       "Noi dung CK toi da 25 ky tu khong dau"},
      {page(u"VCB", u"0123456789", u"Cảm ơn"), MemoMode::fixed, ""},
      {page(u"VCB", u"0123456789"), MemoMode::fixed, ""},
      {page(u"VCB", u"0123456789", u"ç€"), MemoMode::empty, ""},
      {{u"VCB", u"0123456789", u"", u"12a", u""},
       MemoMode::random,
       "So tien phai la so nguyen duong hoac de trong"},
  };
  for (const Row& row : rows) {
    // Reading comes before validation: empty mode has already dropped "ç€" here, so that row
    // passes, while fixed mode keeps it and fails.
    const QrProfile profile = qrProfileFromPage(row.texts, row.mode);
    SCOPED_TRACE(profile.bankID + "|" + profile.defaultMemo);
    EXPECT_EQ(errorOf([&] { validateQrAccount(profile); }), row.error);
  }
}

}  // namespace
}  // namespace quillmar
