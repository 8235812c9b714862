/*
 * Checks the VietQR payload text: its checksum, its tag-length-value layout and the errors for bad
 * input. The checksum is compared with a second routine that works bit by bit, and that routine
 * then confirms the last four characters of the fixed payloads, so those strings do not rest on
 * the program's own sum. The validation table turns thrown errors into text, with an empty text
 * standing for an accepted profile.
 */
#include "qr/vietqr_payload.h"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// CRC-16/CCITT-FALSE written differently from the program's: one bit of the
// message at a time, fed into the top of the register.
std::uint16_t slowCrc(std::string_view bytes) {
  unsigned reg = 0xFFFF;
  for (unsigned char byte : bytes) {
    for (int i = 7; i >= 0; --i) {
      const unsigned inBit = (byte >> i) & 1u;
      const unsigned topBit = (reg >> 15) & 1u;
      reg = (reg << 1) & 0xFFFFu;
      // The polynomial is applied only when the bit shifted out differs from the message bit. For
      // the first bit of "1" (0x31) these are 1 and 0, so 0xFFFF becomes 0xFFFE and then 0xEFDF.
      if (inBit ^ topBit) reg ^= 0x1021u;
    }
  }
  return static_cast<std::uint16_t>(reg);
}

std::string errorOf(const QrProfile& profile, std::string_view memo) {
  try {
    buildVietQrPayload(profile, memo);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

QrProfile account(std::string bin, std::string number, std::string amount = "") {
  QrProfile p;
  p.bankID = std::move(bin);
  p.accountNumber = std::move(number);
  p.amount = std::move(amount);
  return p;
}

constexpr std::string_view kPlain =
    "00020101021238540010A00000072701240006970436011001234567890208QRIBFTTA53037045802VN630459B0";
constexpr std::string_view kWithAmountAndMemo =
    "00020101021238540010A00000072701240006970436011001234567890208QRIBFTTA530370454055000058"
    "02VN62250821CAM ON VA HEN GAP LAI6304DB0B";

TEST(Crc, CheckValueAndSlowReference) {
  EXPECT_EQ(crc16Ccitt("123456789"), 0x29B1);
  EXPECT_EQ(slowCrc("123456789"), 0x29B1);
  EXPECT_EQ(crc16Ccitt(""), 0xFFFF);
  std::string text;
  for (int i = 0; i < 300; ++i) {
    // 37 is odd, so the first 256 steps go through each byte value once, zero and those above 0x7F
    // included. The text is checked again after each added byte, at lengths 1 to 300.
    text += static_cast<char>(i * 37 + 11);
    ASSERT_EQ(crc16Ccitt(text), slowCrc(text)) << i;
  }
}

TEST(Payload, GoldenStrings) {
  EXPECT_EQ(buildVietQrPayload(account("970436", "0123456789"), ""), kPlain);
  EXPECT_EQ(buildVietQrPayload(account("970436", "0123456789", "50000"), "CAM ON VA HEN GAP LAI"),
            kWithAmountAndMemo);
  for (std::string_view payload : {kPlain, kWithAmountAndMemo}) {
    char crc[5];
    // The sum covers everything before its own four digits, the "6304" in front of them included.
    // %04X keeps leading zeros, and the fifth char is for the terminator.
    std::snprintf(crc, sizeof crc, "%04X", slowCrc(payload.substr(0, payload.size() - 4)));
    EXPECT_EQ(payload.substr(payload.size() - 4), crc);
  }
}

TEST(Payload, OptionalFields) {
  const std::string amountOnly = buildVietQrPayload(account("970436", "0123456789", "7"), "");
  // Tag 54, length 01, value 7, then the country field and the checksum with no memo field between
  // them.
  EXPECT_NE(amountOnly.find("540175802VN6304"), std::string::npos) << amountOnly;
  const std::string memoOnly = buildVietQrPayload(account("970436", "0123456789"), "A");
  // The memo is nested: 0801A is five characters long, so the outer field reads 6205 followed by
  // 0801A.
  EXPECT_NE(memoOnly.find("53037045802VN62050801A6304"), std::string::npos) << memoOnly;
  // An empty memo must leave out field 62 altogether; an empty inner field 0800 would show up as
  // 6204.
  EXPECT_EQ(buildVietQrPayload(account("970436", "0123456789"), "").find("6204"),
            std::string::npos);
  // Longest: 19-character account, 13-digit amount, 25-character memo.
  const std::string longest = buildVietQrPayload(
      account("970436", std::string(19, '9'), "9999999999999"), std::string(25, 'Z'));
  // 6 + 6 for the two opening fields, 67 for the account, 7 for the currency, 17 for the amount, 6
  // for the country, 33 for the memo and 8 for the checksum make 150.
  EXPECT_EQ(longest.size(), 150u);
}

TEST(Payload, Validation) {
  constexpr std::string_view kAccount = "Nhap BIN ngan hang 6 so va so tai khoan 6-19 ky tu";
  constexpr std::string_view kAmount = "So tien phai la so nguyen duong hoac de trong";
  constexpr std::string_view kMemo = "Noi dung CK toi da 25 ky tu khong dau";
  struct Row {
    QrProfile profile;
    std::string memo;
    std::string_view error;
  };
  // Limits are tried on both sides: accounts of 5, 6, 19 and 20 characters, amounts of 13 and 14
  // digits, memos of 25 and 26 characters. Spaces and separators are refused, not stripped.
  const Row rows[] = {
      {account("970436", "VIETQR2024"), "", ""},
      {account("970436", "123456"), "", ""},
      {account("970436", std::string(19, '1')), "", ""},
      {account("970436", "12345"), "", kAccount},
      {account("970436", std::string(20, '1')), "", kAccount},
      {account("970436", "0123 456789"), "", kAccount},
      {account("970436", "0123-456789"), "", kAccount},
      {account("970436", " 0123456789"), "", kAccount},
      {account("MB BANK", "0123456789"), "", kAccount},
      {account("97043", "0123456789"), "", kAccount},
      {account("9704361", "0123456789"), "", kAccount},
      {account("", "0123456789"), "", kAccount},
      {account("970436", "0123456789", "0"), "", kAmount},
      {account("970436", "0123456789", "012"), "", kAmount},
      {account("970436", "0123456789", "1.000"), "", kAmount},
      {account("970436", "0123456789", "1 000"), "", kAmount},
      {account("970436", "0123456789", "-5"), "", kAmount},
      {account("970436", "0123456789", "50000 "), "", kAmount},
      {account("970436", "0123456789", std::string(13, '9')), "", ""},
      {account("970436", "0123456789", std::string(14, '9')), "", kAmount},
      {account("970436", "0123456789"), std::string(25, 'A'), ""},
      {account("970436", "0123456789"), std::string(26, 'A'), kMemo},
      {account("970436", "0123456789"), "CAM ON.", kMemo},
      {account("970436", "0123456789"), "CAM ON, ANH", kMemo},
      {account("970436", "0123456789"), "cam on 2", ""},
      // The first failing rule decides.
      {account("97043", "0123456789", "0"), "x.", kAccount},
      {account("970436", "0123456789", "0"), "x.", kAmount},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.profile.bankID + " / " + row.profile.accountNumber + " / " +
                 row.profile.amount + " / " + row.memo);
    EXPECT_EQ(errorOf(row.profile, row.memo), row.error);
  }
}

TEST(Payload, FieldGuard) {
  std::string out;
  // The length is written as two decimal digits, so 99 is the longest value a field can hold and
  // 100 has to throw.
  appendTlv(out, "08", std::string(99, 'A'));
  EXPECT_EQ(out.substr(0, 4), "0899");
  try {
    appendTlv(out, "08", std::string(100, 'A'));
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Truong QR qua dai");
  }
}

}  // namespace
}  // namespace quillmar
