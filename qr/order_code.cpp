#include "qr/order_code.h"

#include <stdexcept>

#include "library/text_encoding.h"
#include "qr/amount.h"
#include "qr/bank_directory.h"
#include "qr/memos.h"

namespace quillmar {

OrderMemo orderMemo(std::string_view code) {
  const std::string ascii = normalizeQrText(utf8ToUtf16(code));
  OrderMemo out;
  bool gap = false;
  for (const char c : ascii) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) {
      gap = !out.memo.empty();
      continue;
    }
    if (gap) out.memo += ' ';
    gap = false;
    out.memo += c;
  }
  if (out.memo.empty()) throw std::runtime_error("Ma don can co chu hoac so");
  if (out.memo.size() > kMemoMaxLength) {
    out.memo.resize(kMemoMaxLength);
    while (out.memo.back() == ' ') out.memo.pop_back();
    out.shortened = true;
  }
  return out;
}

std::string orderMemoReadBack(const OrderMemo& memo) {
  std::string text = "Nội dung CK: " + memo.memo;
  if (memo.shortened) text += " (đã rút gọn còn 25 ký tự)";
  if (memo.memo.size() > kMemoSafeLength)
    text += " – một số ngân hàng cắt nội dung dài hơn 19 ký tự";
  return text;
}

Order takeOrder(std::map<std::string, std::string>& values, bool qrTemplate) {
  Order order;
  if (!qrTemplate) return order;
  if (const auto it = values.find(std::string(kAmountPlaceholder)); it != values.end()) {
    order.amount = parseAmount(it->second);
    it->second = formatAmount(order.amount);
  }
  if (const auto it = values.find(std::string(kOrderPlaceholder)); it != values.end())
    order.memo = orderMemo(it->second).memo;
  if (const auto it = values.find(std::string(kCustomerPlaceholder)); it != values.end())
    order.customer = it->second;
  return order;
}

QrProfile orderProfile(QrProfile account, const Order& order) {
  if (!order.amount.empty()) account.amount = order.amount;
  return account;
}

std::string orderQrMemo(const QrProfile& account, const Order& order) {
  return order.memo ? *order.memo : memoForPicture(account);
}

std::vector<std::string> orderCaption(const QrProfile& account, const Order& order,
                                      std::string_view memo) {
  std::vector<std::string> lines;
  lines.push_back(bankDisplayName(account.bankID) + " – " + account.accountNumber);
  if (!account.accountName.empty()) lines.push_back(account.accountName);
  const std::string& amount = order.amount.empty() ? account.amount : order.amount;
  lines.push_back("Số tiền: " + formatAmount(amount));
  if (!memo.empty()) lines.push_back("Nội dung: " + std::string(memo));
  return lines;
}

}  // namespace quillmar
