// A transfer QR made for one order: the amount and the order code typed in the
// fill-in form go into the pasted text, the code's amount field and its memo.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

inline constexpr std::string_view kAmountPlaceholder = "so_tien";
inline constexpr std::string_view kOrderPlaceholder = "ma_don";
inline constexpr std::string_view kCustomerPlaceholder = "ten_khach";

// Memos of this length or more are cut by some banking apps.
inline constexpr std::size_t kMemoSafeLength = 19;
inline constexpr std::size_t kMemoMaxLength = 25;

struct OrderMemo {
  std::string memo;  // upper-case ASCII letters, digits and single spaces
  bool shortened = false;
};

// An order code (UTF-8) as the memo: diacritics dropped and letters upped as
// for the QR page's memos, other marks turned into spaces ("#dh-042" ->
// "DH 042"), cut to 25 characters. Raises "Noi dung QR chi dung chu va so"
// (a letter with no ASCII form) or "Ma don can co chu hoac so".
OrderMemo orderMemo(std::string_view code);

// What the form shows under the order code (UTF-8): the memo, whether it was
// shortened, and the warning past 19 characters.
std::string orderMemoReadBack(const OrderMemo& memo);

// The line the fill-in form shows under a field as it is typed, and whether
// the value may go on: for {so_tien} the amount read back ("350.000đ – ba trăm
// năm mươi nghìn đồng") or the refusal, for {ma_don} the memo it gives. Nothing
// for other names.
struct FieldReadBack {
  bool ok = true;
  std::string text;  // UTF-8
};
std::optional<FieldReadBack> orderFieldReadBack(std::string_view name, std::string_view typed);

// What an order template's answers give the paste.
struct Order {
  std::string amount;               // digits; empty when the template has no {so_tien}
  std::optional<std::string> memo;  // set when it has {ma_don}
  std::string customer;             // the {ten_khach} answer, if asked
  bool any() const { return !amount.empty() || memo.has_value(); }
};

// For a template with the QR flag: checks {so_tien} and {ma_don} among the
// answers, replaces the amount answer by its formatted form ("350.000đ") for
// the pasted text, and returns the order. Answers of other templates, and
// other names, are left as typed. Raises the amount and memo messages.
Order takeOrder(std::map<std::string, std::string>& values, bool qrTemplate);

// The account as the order's code carries it: the order's amount in place of
// the account's (when it has one).
QrProfile orderProfile(QrProfile account, const Order& order);

// The order's memo, or the account's memo mode when the template has no
// {ma_don} (a random memo draws a wish). Raises as memoForPicture.
std::string orderQrMemo(const QrProfile& account, const Order& order);

struct CaptionLine {
  std::string text;     // UTF-8
  bool strong = false;  // the amount: bold and larger

  bool operator==(const CaptionLine&) const = default;
};

// The lines written under an order's code: bank, holder (when there is one),
// account number, amount, memo (when there is one); nothing when the code
// carries no amount.
std::vector<CaptionLine> orderCaption(const QrProfile& account, const Order& order,
                                      std::string_view memo);

}  // namespace quillmar
