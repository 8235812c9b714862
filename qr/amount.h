// Amounts of money as shop owners type them ("350k", "1tr2", "1.250.000đ"),
// turned into the whole number of đồng a transfer QR carries, and read back.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

inline constexpr std::size_t kMaxAmountDigits = 13;

// UTF-8 text -> decimal digits without leading zero (1 to 13 of them).
// Accepts plain digits; groups of three split by ".", "," or one space
// ("1.250.000", "350,000", "1 250 000"); k/nghìn/ngàn for thousands ("350k",
// "1k5", "1,5k"); tr/triệu for millions ("1tr", "1tr2" = 1,200,000, "1tr25" =
// 1,250,000, "2,5tr", "1 triệu"); then an optional đ, d, vnd, vnđ or đồng.
// Letters in either case. Raises "Nhap so tien", "Khong hieu so tien (vi du:
// 350000, 350.000, 350k, 1tr2)", "So tien phai lon hon 0", "So tien khong bat
// dau bang so 0", "So tien phai la so dong nguyen" or "So tien toi da 13 chu so".
std::string parseAmount(std::string_view text);

// "1200000" -> "1.200.000đ" (digits as parseAmount gives them).
std::string formatAmount(std::string_view digits);

// "1200000" -> "một triệu hai trăm nghìn đồng": the Vietnamese reading, with
// "mốt", "lăm", "linh" and "không trăm" where they are said.
std::string amountInWords(std::string_view digits);

// What the fill-in form shows under the amount: "350.000đ – ba trăm năm mươi
// nghìn đồng" (UTF-8).
std::string amountReadBack(std::string_view digits);

}  // namespace quillmar
