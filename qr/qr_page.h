// What the QR account page decides, on the plain texts of its controls: the
// page read into an account, the texts of a saved one, the unsaved check and
// the checks of a save.
#pragma once

#include <string>
#include <string_view>

#include "library/template_model.h"
#include "qr/memos.h"

namespace quillmar {

// Texts of the bank (430), account number (431), holder (432), amount (433)
// and memo (435) controls, as UTF-16.
struct QrPageTexts {
  std::u16string bank;
  std::u16string accountNumber;
  std::u16string accountName;
  std::u16string amount;
  std::u16string memo;

  bool operator==(const QrPageTexts&) const = default;
};

// The page read into an account: texts to UTF-8 untrimmed, the memo dropped in
// empty mode, the bank text cut at its first " - " ("VCB - Vietcombank" ->
// "VCB"), except when it is exactly the saved bank `savedBank` (UTF-8), which
// loading put there: that reads back whole, so a saved "Ngân hàng A - CN 1"
// stays unchanged.
QrProfile qrProfileFromPage(const QrPageTexts& texts, MemoMode mode,
                            std::string_view savedBank = {});

// What loading the page shows for a saved account: its texts and memo mode.
QrPageTexts qrPageTextsOf(const QrProfile& saved);

// The page differs from the saved account (five texts byte for byte, the flag).
bool qrPageUnsaved(const QrProfile& page, const QrProfile& saved);

// The checks of a save: a random memo is validated with the sample wish, a
// fixed one as it will be pasted. Raises the bank and payload messages.
void validateQrAccount(const QrProfile& profile);

}  // namespace quillmar
