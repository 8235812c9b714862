/*
 * Checks how typed money text becomes a plain digit string and how that string is shown back in
 * Vietnamese. parseAmount either returns whole dong as digits without separators or raises an
 * error whose message tells the user what is wrong. Its digits are what formatAmount and
 * amountInWords take, and amountReadBack joins both forms in one line. Amounts stay strings here,
 * at most 13 digits long.
 */
#include "qr/amount.h"

#include <gtest/gtest.h>

#include "../error_text.h"

namespace quillmar {
namespace {

using test::errorOf;

struct Accepted {
  const char* typed;
  const char* digits;
};

TEST(Amount, WhatShopOwnersTypeGivesWholeDong) {
  // A k multiplies by 1,000 and tr by 1,000,000. Digits after the unit fill the places just below
  // it, so 1k5 is 1,500, 1tr25 is 1,250,000 and 1tr05 is 1,050,000. One or two digits between a
  // mark and a unit are decimals: 2,5tr is 2,500,000. The largest tr amount, 9999999tr, fills all
  // 13 digits.
  const Accepted cases[] = {
      {"350000", "350000"},
      {"1.250.000", "1250000"},
      {"350,000", "350000"},
      {"1 250 000", "1250000"},
      {"  12.500.000đ ", "12500000"},
      {"350k", "350000"},
      {"350K", "350000"},
      {"350 nghìn", "350000"},
      {"350 ngàn", "350000"},
      {"350 NGHÌN", "350000"},
      {"1k5", "1500"},
      {"1,5k", "1500"},
      {"1.5k", "1500"},
      {"0,5k", "500"},
      {"1.200k", "1200000"},  // three digits after the mark: a group, as in 1.200
      {"1tr", "1000000"},
      {"1TR", "1000000"},
      {"1tr2", "1200000"},
      {"1tr25", "1250000"},
      {"1tr250", "1250000"},
      {"1tr05", "1050000"},
      {"2,5tr", "2500000"},
      {"1,25tr", "1250000"},
      {"1 triệu", "1000000"},
      {"3 TRIỆU", "3000000"},
      {"350kđ", "350000"},
      {"350.000 đ", "350000"},
      {"350.000d", "350000"},
      {"350000 vnd", "350000"},
      {"350.000 VNĐ", "350000"},
      {"1 triệu đồng", "1000000"},
      {"500 ĐỒNG", "500"},
      {"1", "1"},
      {"9999999999999", "9999999999999"},
      {"9.999.999.999.999", "9999999999999"},
      {"9999999tr", "9999999000000"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.typed);
    // Declared outside the lambda so the result outlives the call; an empty error text means
    // parseAmount raised nothing.
    std::string digits;
    EXPECT_EQ(errorOf([&] { digits = parseAmount(c.typed); }), "");
    EXPECT_EQ(digits, c.digits);
  }
}

struct Refused {
  const char* typed;
  const char* message;
};

TEST(Amount, RefusalsSayWhatIsWrong) {
  constexpr const char* kUnclear = "Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)";
  // A decimal needs a unit, so 1,5 alone is unclear. With one, the result must be whole: 1,2345k
  // would be 1234.5 dong. Length is judged after the unit is applied, so 10000000tr is refused for
  // its 14 digits. All zeros count as zero, not as a leading zero.
  const Refused cases[] = {
      {"", "Nhap so tien"},
      {"   ", "Nhap so tien"},
      {"0", "So tien phai lon hon 0"},
      {"0đ", "So tien phai lon hon 0"},
      {"0k", "So tien phai lon hon 0"},
      {"000", "So tien phai lon hon 0"},
      {"012", "So tien khong bat dau bang so 0"},
      {"012k", "So tien khong bat dau bang so 0"},
      {"1.25", kUnclear},
      {"1,5", kUnclear},
      {"350kk", kUnclear},
      {"1tr2tr", kUnclear},
      {"1tr2k", kUnclear},
      {"1k2345", kUnclear},
      {"1,5tr2", kUnclear},
      {"1.250,000", kUnclear},  // mixed marks
      {"12.50.000", kUnclear},
      {"1250.000.00", kUnclear},
      {"1 250k", kUnclear},
      {"-5", kUnclear},
      {"abc", kUnclear},
      {"đ", kUnclear},
      {"350 đô", kUnclear},
      {"1,2345k", "So tien phai la so dong nguyen"},
      {"0,0005k", "So tien phai la so dong nguyen"},
      {"1,0000005tr", "So tien phai la so dong nguyen"},
      {"10000000000000", "So tien toi da 13 chu so"},
      {"10.000.000.000.000", "So tien toi da 13 chu so"},
      {"10000000tr", "So tien toi da 13 chu so"},
      {"99999999999999999999999", "So tien toi da 13 chu so"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(errorOf([&] { parseAmount(c.typed); }), c.message);
  }
}

struct Reading {
  const char* digits;
  const char* formatted;
  const char* words;
};

TEST(Amount, FormattedAndReadInVietnamese) {
  // After a tens digit of two or more, a final 1 is read "mốt"; a final 5 after any tens is "lăm".
  // An empty tens place is read "linh", as in 105. A group of three zeros is skipped, so
  // 2000500000 goes from "tỷ" straight to "nghìn", but a lower group that is not empty still names
  // its zero hundreds, as in 2024000.
  const Reading cases[] = {
      {"1", "1đ", "một đồng"},
      {"10", "10đ", "mười đồng"},
      {"11", "11đ", "mười một đồng"},
      {"15", "15đ", "mười lăm đồng"},
      {"20", "20đ", "hai mươi đồng"},
      {"21", "21đ", "hai mươi mốt đồng"},
      {"25", "25đ", "hai mươi lăm đồng"},
      {"105", "105đ", "một trăm linh năm đồng"},
      {"110", "110đ", "một trăm mười đồng"},
      {"1000", "1.000đ", "một nghìn đồng"},
      {"1500", "1.500đ", "một nghìn năm trăm đồng"},
      {"350000", "350.000đ", "ba trăm năm mươi nghìn đồng"},
      {"1200000", "1.200.000đ", "một triệu hai trăm nghìn đồng"},
      {"2024000", "2.024.000đ", "hai triệu không trăm hai mươi bốn nghìn đồng"},
      {"1000005", "1.000.005đ", "một triệu không trăm linh năm đồng"},
      {"1000000000", "1.000.000.000đ", "một tỷ đồng"},
      {"2000500000", "2.000.500.000đ", "hai tỷ năm trăm nghìn đồng"},
      {"1234567890123", "1.234.567.890.123đ",
       "một nghìn hai trăm ba mươi bốn tỷ năm trăm sáu mươi bảy triệu tám trăm chín mươi nghìn "
       "một trăm hai mươi ba đồng"},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(formatAmount(c.digits), c.formatted);
    EXPECT_EQ(amountInWords(c.digits), c.words);
  }
  // Runs the whole path from typed text to the line shown back.
  EXPECT_EQ(amountReadBack(parseAmount("350k")), "350.000đ – ba trăm năm mươi nghìn đồng");
}

}  // namespace
}  // namespace quillmar
