/*
 * Converts between the QR page's control texts and a stored account, and tests an account before
 * it is saved. Loading uses qrPageTextsOf, and the bank shown then has to be passed back as
 * `savedBank` when the page is read, or a saved name containing " - " would be cut and look like
 * an edit.
 */
#include "qr/qr_page.h"

#include "library/text_encoding.h"
#include "qr/bank_directory.h"
#include "qr/vietqr_payload.h"

namespace quillmar {

QrProfile qrProfileFromPage(const QrPageTexts& texts, MemoMode mode, std::string_view savedBank) {
  QrProfile profile;
  const std::string bank = utf16ToUtf8(texts.bank);
  profile.bankID = bank == savedBank ? bank : std::string(bankEntryFromPicker(bank));
  profile.accountNumber = utf16ToUtf8(texts.accountNumber);
  profile.accountName = utf16ToUtf8(texts.accountName);
  profile.amount = utf16ToUtf8(texts.amount);
  setMemoMode(profile, mode, utf16ToUtf8(texts.memo));
  return profile;
}

QrPageTexts qrPageTextsOf(const QrProfile& saved) {
  return {utf8ToUtf16(saved.bankID), utf8ToUtf16(saved.accountNumber),
          utf8ToUtf16(saved.accountName), utf8ToUtf16(saved.amount),
          utf8ToUtf16(saved.defaultMemo)};
}

bool qrPageUnsaved(const QrProfile& page, const QrProfile& saved) { return !(page == saved); }

void validateQrAccount(const QrProfile& profile) {
  // Drawing a real wish here would use one up from the bag.
  const std::string memo = profile.randomMemo ? std::string(kSampleWish)
                                              : normalizeQrText(utf8ToUtf16(profile.defaultMemo));
  (void)buildVietQrPayload(resolveBank(profile), memo);
}

}  // namespace quillmar
