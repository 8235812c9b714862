// What the fill-in form takes for an order, from arbitrary bytes: an amount
// is refused with one of its messages or gives 1 to 13 digits without a
// leading zero, which format and read back; an order code is refused with one
// of its messages or gives a memo the payload accepts.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <string_view>

#include "qr/amount.h"
#include "qr/order_code.h"

namespace {

const std::set<std::string_view> kAmountRefusals = {
    "Nhap so tien",
    "Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)",
    "So tien phai lon hon 0",
    "So tien khong bat dau bang so 0",
    "So tien phai la so dong nguyen",
    "So tien toi da 13 chu so",
};

void checkAmount(std::string_view text) {
  std::string digits;
  try {
    digits = quillmar::parseAmount(text);
  } catch (const std::exception& e) {
    if (!kAmountRefusals.count(e.what())) std::abort();
    return;
  }
  if (digits.empty() || digits.size() > 13 || digits.front() == '0') std::abort();
  if (digits.find_first_not_of("0123456789") != std::string::npos) std::abort();
  // The formatted amount reads back as itself.
  const std::string formatted = quillmar::formatAmount(digits);
  if (quillmar::parseAmount(formatted) != digits) std::abort();
  if (!quillmar::amountInWords(digits).ends_with(" đồng")) std::abort();
}

void checkOrderCode(std::string_view text) {
  quillmar::OrderMemo memo;
  try {
    memo = quillmar::orderMemo(text);
  } catch (const std::exception& e) {
    const std::string_view what = e.what();
    if (what != "Noi dung QR chi dung chu va so" && what != "Ma don can co chu hoac so") std::abort();
    return;
  }
  const std::string& m = memo.memo;
  if (m.empty() || m.size() > 25 || m.front() == ' ' || m.back() == ' ') std::abort();
  if (m.find("  ") != std::string::npos) std::abort();
  for (const char c : m) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAmount(text);
  checkOrderCode(text);
  return 0;
}
