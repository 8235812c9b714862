/*
 * Follows an order from the typed amount and code to the QR payload and its caption. takeOrder
 * reads both out of the template values, using the same cleaning as orderMemo for the code.
 * orderProfile and orderQrMemo then lay the order over the account, so that the account's own
 * amount and memo apply where the order has none. resolveBank has to run before
 * buildVietQrPayload, which works with a BIN. The read-back and caption functions show the user
 * the same values in Vietnamese form.
 */
#include "qr/order_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "../error_text.h"
#include "qr/bank_directory.h"
#include "qr/memos.h"
#include "qr/vietqr_payload.h"

namespace quillmar {
namespace {

using test::errorOf;

TEST(OrderMemo, NormalisedLikeTheAccountMemosAndCut) {
  struct Row {
    const char* code;
    const char* memo;
    bool shortened;
  };
  // After folding, a run of other characters becomes one space and the ends are trimmed, so " - "
  // in the name row leaves a single gap. The cut comes at 25 characters: in the last row that is A
  // to X plus the space, and trimming leaves 24.
  const Row rows[] = {
      {"DH0042", "DH0042", false},
      {"  đơn hàng 42 ", "DON HANG 42", false},
      {"#dh-042", "DH 042", false},
      {"A/B//C", "A B C", false},
      {"Trần Thị Ánh - đơn 1", "TRAN THI ANH DON 1", false},
      {"1234567890123456789012345", "1234567890123456789012345", false},
      {"1234567890123456789012345X", "1234567890123456789012345", true},
      // A cut that ends on a gap loses the trailing space.
      {"ABCDEFGHIJKLMNOPQRSTUVWX YZ", "ABCDEFGHIJKLMNOPQRSTUVWX", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    OrderMemo got;
    ASSERT_EQ(errorOf([&] { got = orderMemo(row.code); }), "");
    EXPECT_EQ(got.memo, row.memo);
    EXPECT_EQ(got.shortened, row.shortened);
    // A cleaned memo must also pass the payload's own checks; a refusal would throw here and fail
    // the test.
    EXPECT_EQ(buildVietQrPayload(resolveBank({"VCB", "0123456789", "", "", "", true}), got.memo).empty(), false);
  }
  // Nothing is left of "---" once punctuation is gone, and an empty memo is refused. A character
  // that cannot be folded is an error, not a gap.
  EXPECT_EQ(errorOf([] { orderMemo("---"); }), "Ma don can co chu hoac so");
  EXPECT_EQ(errorOf([] { orderMemo("DH€1"); }), "Noi dung QR chi dung chu va so");
}

// The lengths sit on both sides of the limits: 19 gives no warning, 20 gives one, and 30 is cut to
// 25, which is still past 19 and so gets both notes.
TEST(OrderMemo, ReadBackWarnsPastNineteenAndSaysWhenCut) {
  EXPECT_EQ(orderMemoReadBack(orderMemo("dh 42")), "Nội dung CK: DH 42");
  EXPECT_EQ(orderMemoReadBack(orderMemo(std::string(19, 'A'))),
            "Nội dung CK: " + std::string(19, 'A'));
  EXPECT_EQ(orderMemoReadBack(orderMemo(std::string(20, 'A'))),
            "Nội dung CK: " + std::string(20, 'A') +
                " – một số ngân hàng cắt nội dung dài hơn 19 ký tự");
  EXPECT_EQ(orderMemoReadBack(orderMemo(std::string(30, 'A'))),
            "Nội dung CK: " + std::string(25, 'A') +
                " (đã rút gọn còn 25 ký tự) – một số ngân hàng cắt nội dung dài hơn 19 ký tự");
}

TEST(OrderFieldReadBack, AmountAndCodeAsTypedOthersNothing) {
  struct Row {
    const char* name;
    const char* typed;
    bool ok;
    const char* text;
  };
  // "k" multiplies by a thousand. In "1tr2" the digit after "tr" counts hundred thousands, so it
  // reads as 1,000,000 + 200,000.
  const Row rows[] = {
      {"so_tien", "350k", true, "350.000đ – ba trăm năm mươi nghìn đồng"},
      {"so_tien", "1tr2", true, "1.200.000đ – một triệu hai trăm nghìn đồng"},
      {"so_tien", "", false, "Nhap so tien"},
      {"so_tien", "012", false, "So tien khong bat dau bang so 0"},
      {"ma_don", "dh-42", true, "Nội dung CK: DH 42"},
      {"ma_don", "#", false, "Ma don can co chu hoac so"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.typed);
    const auto got = orderFieldReadBack(row.name, row.typed);
    // Bad input still gives a result, with ok false and the error as its text. No result at all
    // means that the field is not one of the two order fields, whose names are matched with case.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->ok, row.ok);
    EXPECT_EQ(got->text, row.text);
  }
  EXPECT_FALSE(orderFieldReadBack("ten_khach", "350k").has_value());
  EXPECT_FALSE(orderFieldReadBack("So_tien", "350k").has_value());
}

TEST(TakeOrder, OnlyQrTemplatesReadTheirAmountAndCode) {
  std::map<std::string, std::string> values = {
      {"so_tien", "1tr2"}, {"ma_don", "#dh-042"}, {"ten_khach", "Lan"}, {"ghi_chu", "350k"}};
  // Copied before the first call, because takeOrder rewrites the amount inside the map it is
  // given.
  std::map<std::string, std::string> plain = values;

  const Order order = takeOrder(values, true);
  EXPECT_EQ(order.amount, "1200000");
  EXPECT_EQ(order.memo, "DH 042");
  EXPECT_EQ(order.customer, "Lan");
  EXPECT_EQ(values["so_tien"], "1.200.000đ");  // the pasted text gets the formatted amount
  EXPECT_EQ(values["ma_don"], "#dh-042");      // and the code as typed
  EXPECT_EQ(values["ghi_chu"], "350k");

  EXPECT_FALSE(takeOrder(plain, false).any());
  EXPECT_EQ(plain["so_tien"], "1tr2");

  std::map<std::string, std::string> bad = {{"so_tien", "350kk"}};
  EXPECT_EQ(errorOf([&] { takeOrder(bad, true); }),
            "Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)");
  // A customer name alone does not make an order, even in a QR template.
  std::map<std::string, std::string> none = {{"ten_khach", "Lan"}};
  EXPECT_FALSE(takeOrder(none, true).any());
}

// Walks the payload's ID-length-value fields; fails the test on a broken one.
std::map<std::string, std::string> fieldsOf(const std::string& payload) {
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at + 4 <= payload.size()) {
    const std::string id = payload.substr(at, 2);
    const std::size_t length = std::stoul(payload.substr(at + 2, 2));
    EXPECT_LE(at + 4 + length, payload.size()) << payload;
    fields[id] = payload.substr(at + 4, length);
    at += 4 + length;
  }
  // Fails on one to three stray characters at the end, and also when a length runs past the end,
  // since the position then overshoots.
  EXPECT_EQ(at, payload.size()) << payload;
  return fields;
}

TEST(OrderPayload, AmountInFieldFiftyFourMemoInSixtyTwoValidCrc) {
  QrProfile account{"VCB", "0123456789", "NGUYEN VAN A", "", "", true};
  std::map<std::string, std::string> values = {{"so_tien", "350k"}, {"ma_don", "DH-0042"}};
  const Order order = takeOrder(values, true);

  // The order's amount is laid over the account first; resolveBank then replaces VCB with the BIN
  // that field 38 carries.
  const QrProfile resolved = resolveBank(orderProfile(account, order));
  const std::string payload = buildVietQrPayload(resolved, orderQrMemo(resolved, order));
  auto fields = fieldsOf(payload);
  EXPECT_EQ(fields["54"], "350000");
  // Field 62 nests a field of the same form: ID 08, length 07, then the seven characters of the
  // memo.
  EXPECT_EQ(fields["62"], "0807DH 0042");
  EXPECT_EQ(fields["53"], "704");
  // Reads as 00 with the 6-digit BIN, 01 with the 10-digit account number, and 02 with the
  // 8-letter service code.
  EXPECT_NE(fields["38"].find("0006970436011001234567890208QRIBFTTA"), std::string::npos);
  char crc[5];
  // The checksum covers everything before its own four digits, including the "6304" header. %04X
  // keeps leading zeros, so the text is four characters long, plus the terminator in crc.
  std::snprintf(crc, sizeof crc, "%04X", crc16Ccitt(payload.substr(0, payload.size() - 4)));
  EXPECT_EQ(fields["63"], crc);

  // Without {ma_don} the account's memo mode applies; without {so_tien} its amount.
  account.randomMemo = false;
  account.defaultMemo = "cảm ơn";
  account.amount = "5000";
  std::map<std::string, std::string> amountOnly = {{"so_tien", "20.000"}};
  const Order second = takeOrder(amountOnly, true);
  const QrProfile fixed = resolveBank(orderProfile(account, second));
  fields = fieldsOf(buildVietQrPayload(fixed, orderQrMemo(fixed, second)));
  EXPECT_EQ(fields["54"], "20000");
  EXPECT_EQ(fields["62"], "0806CAM ON");
  const Order noOrder;
  EXPECT_EQ(orderProfile(account, noOrder).amount, "5000");
}

TEST(OrderCaption, BankHolderAccountAmountMemo) {
  const QrProfile account{"970436", "0123456789", "NGUYEN VAN A", "", "", true};
  Order order;
  order.amount = "350000";
  // The true flag is set on the amount line alone. An empty holder name or memo leaves its line
  // out, as the next case shows.
  EXPECT_EQ(orderCaption(account, order, "DH 0042"),
            (std::vector<CaptionLine>{{"Vietcombank"},
                                      {"NGUYEN VAN A"},
                                      {"STK: 0123456789"},
                                      {"Số tiền: 350.000đ", true},
                                      {"Nội dung: DH 0042"}}));
  QrProfile unnamed{"Ngân hàng X", "0123456789", "", "", "", true};
  EXPECT_EQ(orderCaption(unnamed, order, ""),
            (std::vector<CaptionLine>{
                {"Ngân hàng X"}, {"STK: 0123456789"}, {"Số tiền: 350.000đ", true}}));
  // A code without an amount gets no caption; the account's fixed amount counts.
  const Order codeOnly{"", "DH 1", ""};
  EXPECT_TRUE(orderCaption(unnamed, codeOnly, "DH 1").empty());
  unnamed.amount = "5000";
  // Without a holder name the amount is the third line, after bank and account number.
  EXPECT_EQ(orderCaption(unnamed, codeOnly, "DH 1").at(2).text, "Số tiền: 5.000đ");
}

// A name for display must not fail: an unknown BIN, or text that resolveBank would throw on, comes
// back as typed. The result is not meant as a lookup key, since "MB Bank" is no alias.
TEST(BankDisplayName, AliasBinOrAsTyped) {
  EXPECT_EQ(bankDisplayName("VCB"), "Vietcombank");
  EXPECT_EQ(bankDisplayName("vietcombank"), "Vietcombank");
  EXPECT_EQ(bankDisplayName("970436"), "Vietcombank");
  EXPECT_EQ(bankDisplayName(" bidv "), "BIDV");
  EXPECT_EQ(bankDisplayName("970422"), "MB Bank");
  EXPECT_EQ(bankDisplayName("970999"), "970999");
  EXPECT_EQ(bankDisplayName("Ngân hàng €"), "Ngân hàng €");
}

}  // namespace
}  // namespace quillmar
