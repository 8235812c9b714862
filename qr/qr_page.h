// The QR account page: edits, previews and saves the one bank account that
// every QR template pastes. The decisions work on the plain texts of the
// page's controls; the *_win half moves them between the controls and these.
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

// ---- The page in the main window (UI thread; the *_win half) --------------

// A page switch to this page: picture or placeholder, loadQrPage, status line.
void showQrPage();
// The saved account into the controls, with its memo mode.
void loadQrPage();
QrProfile readQrPage();
// 0 random, 1 fixed, 2 empty: hint text, memo field, the mode buttons redrawn.
void setMemoMode(int mode);
// A sample QR of the page as it stands into the picture control.
void previewQrPage();
// Validates and saves; errors in an error box. True when saved.
bool saveQrPage();
// True when the page may be left (after the unsaved question if needed).
bool qrPageLeaveCheck();
// The comparison of that check, without asking.
bool qrPageHasUnsavedEdits();
// Deletes the preview bitmap (exit).
void releaseQrPreview();

}  // namespace quillmar
