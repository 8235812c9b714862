// What the fill-in form takes for an order, from arbitrary bytes: an amount
// is refused with one of its messages or gives 1 to 13 digits without a
// leading zero, which format and read back; an order code is refused with one
// of its messages or gives a memo the payload accepts. A template text gives
// fields with distinct names; answered, it always fills, and the clipboard's
// text is inserted as it is.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "library/placeholders.h"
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
    if (what != "Noi dung QR chi dung chu va so" && what != "Ma don can co chu hoac so")
      std::abort();
    return;
  }
  const std::string& m = memo.memo;
  if (m.empty() || m.size() > 25 || m.front() == ' ' || m.back() == ' ') std::abort();
  if (m.find("  ") != std::string::npos) std::abort();
  for (const char c : m) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) std::abort();
  }
}

void checkTemplate(std::string_view text) {
  quillmar::FillContext context;
  context.year = 2024;
  context.month = 2;
  context.day = 29;
  context.clipboard = "{clipboard}";
  const auto fields = quillmar::templateFields(text, context);
  std::set<std::string> keys;
  std::map<std::string, std::string> answers;
  for (const quillmar::TemplateField& f : fields) {
    if (!keys.insert(f.key).second) std::abort();
    if (f.kind == quillmar::FieldKind::choice && f.choices.empty()) std::abort();
    answers[f.key] = f.choices.empty() ? "{x}" : f.choices.front();
  }
  try {
    quillmar::fillTemplate(text, answers, context);
  } catch (const std::exception&) {
    // A choice of only blanks is refused as blank; nothing else may fail.
    bool blankChoice = false;
    for (const auto& [key, value] : answers)
      blankChoice = blankChoice || value.find_first_not_of(" \r\n\t") == std::string::npos;
    if (!blankChoice) std::abort();
  }
  try {
    quillmar::fillTemplate(text, {}, context);
  } catch (const std::exception& e) {
    const std::string_view what = e.what();
    if (what != "Hay dien day du thong tin" && !what.starts_with("Hay chon mot trong: "))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAmount(text);
  checkOrderCode(text);
  checkTemplate(text);
  return 0;
}
