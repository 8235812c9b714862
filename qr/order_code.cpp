/*
 * Carries the amount and order code of a form into the pasted text, the QR and its caption.
 * orderFieldReadBack previews single answers and turns refusals into text, while takeOrder lets
 * them through as exceptions. The resulting Order then overrides the account's own amount and memo
 * in orderProfile, orderQrMemo and orderCaption.
 */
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
      // A gap is only remembered here and written before the next kept character, so runs of marks
      // become one space and none stands at either end.
      gap = !out.memo.empty();
      continue;
    }
    if (gap) out.memo += ' ';
    gap = false;
    out.memo += c;
  }
  if (out.memo.empty()) throw std::runtime_error("Ma don can co chu hoac so");
  if (out.memo.size() > kMemoMaxLength) {
    // The cut can fall just after a space. The loop ends before the memo is empty, since its first
    // character is a letter or digit.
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

std::optional<FieldReadBack> orderFieldReadBack(std::string_view name, std::string_view typed) {
  if (name != kAmountPlaceholder && name != kOrderPlaceholder) return std::nullopt;
  try {
    if (name == kAmountPlaceholder) return FieldReadBack{true, amountReadBack(parseAmount(typed))};
    return FieldReadBack{true, orderMemoReadBack(orderMemo(typed))};
  } catch (const std::exception& refusal) {
    return FieldReadBack{false, refusal.what()};
  }
}

Order takeOrder(std::map<std::string, std::string>& values, bool qrTemplate) {
  Order order;
  // Without the QR flag a field named like these is ordinary text and must not be checked or
  // rewritten.
  if (!qrTemplate) return order;
  if (const auto it = values.find(std::string(kAmountPlaceholder)); it != values.end()) {
    order.amount = parseAmount(it->second);
    // The formatted answer parses back to the same digits, so taking the order again from the same
    // map gives the same amount.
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
  // An order's own memo comes first, so no wish is drawn for it.
  return order.memo ? *order.memo : memoForPicture(account);
}

// `memo` should be the text already put in the code: asking orderQrMemo again could draw a
// different wish.
std::vector<CaptionLine> orderCaption(const QrProfile& account, const Order& order,
                                      std::string_view memo) {
  const std::string& amount = order.amount.empty() ? account.amount : order.amount;
  if (amount.empty()) return {};
  std::vector<CaptionLine> lines;
  lines.push_back({bankDisplayName(account.bankID)});
  if (!account.accountName.empty()) lines.push_back({account.accountName});
  lines.push_back({"STK: " + account.accountNumber});
  lines.push_back({"Số tiền: " + formatAmount(amount), true});
  if (!memo.empty()) lines.push_back({"Nội dung: " + std::string(memo)});
  return lines;
}

}  // namespace quillmar
