/*
 * Moves the transfer account between the saved profile and the page's controls, and previews a
 * code from the fields as they stand. Loading fills the controls from a copy of the profile;
 * preview, save and the unsaved-edits check read them back through readQrPage, so all three work
 * from the same values. The memo mode travels separately, in the shared qrMemoMode that
 * setMemoMode writes.
 */
#include "qr/qr_page.h"

#include <mutex>
#include <string>

#include "library/data_folder.h"
#include "library/text_encoding.h"
#include "qr/qr_render.h"
#include "qr/qr_render_win.h"
#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/frame.h"

namespace quillmar {
namespace {

enum QrControl : int {
  kSave = 420,
  kPreview = 421,
  kFirstModeButton = 422,
  kBank = 430,
  kAccountNumber = 431,
  kAccountName = 432,
  kAmount = 433,
  kMemo = 435,
  kPicture = 436,
  kHint = 437,
  kNoPreview = 438,
};
constexpr int kQrPage = 1;

// The picture control holds a preview bitmap (kept across page switches).
bool previewShown = false;

// Returns a copy made under the lock, so callers touch controls or save without holding
// libraryMutex.
QrProfile savedAccount() {
  std::lock_guard lock(libraryMutex);
  return liveLibrary.profile;
}

void setText(int id, const std::u16string& text) { setControlText(id, toWide(text)); }

}  // namespace

void showQrPage() {
  showWindow(mainControl(kPicture), previewShown);
  showWindow(mainControl(kNoPreview), !previewShown);
  loadQrPage();
  setStatus(L"Chọn Ảnh / QR trong mẫu để dùng tài khoản này.");
}

void loadQrPage() {
  const QrProfile saved = savedAccount();
  const QrPageTexts texts = qrPageTextsOf(saved);
  setText(kBank, texts.bank);
  setText(kAccountNumber, texts.accountNumber);
  setText(kAccountName, texts.accountName);
  setText(kAmount, texts.amount);
  setText(kMemo, texts.memo);
  setMemoMode(static_cast<int>(memoModeOf(saved)));
}

QrProfile readQrPage() {
  const QrPageTexts texts{toU16(controlText(kBank)), toU16(controlText(kAccountNumber)),
                          toU16(controlText(kAccountName)), toU16(controlText(kAmount)),
                          toU16(controlText(kMemo))};
  // The saved bankID is passed along because no control read here holds it.
  return qrProfileFromPage(texts, static_cast<MemoMode>(qrMemoMode), savedAccount().bankID);
}

void setMemoMode(int mode) {
  // The mode indexes kMemoModes and the buttons from 422 to 424, so a value outside 0 to 2 changes
  // nothing.
  if (mode < 0 || mode > 2) return;
  qrMemoMode = mode;
  // The page test keeps the memo field hidden when the mode is set while another page is open.
  showWindow(mainControl(kMemo), currentPage == kQrPage && mode == 1);
  const std::u16string hint = utf8ToUtf16(kMemoModes[static_cast<std::size_t>(mode)].hint);
  setText(kHint, hint);
  // The memo field's frame is painted by the window; the buttons show the mode.
  if (HWND main = mainWindow.load()) InvalidateRect(main, nullptr, TRUE);
  for (int id = kFirstModeButton; id < kFirstModeButton + 3; ++id)
    setSelected(mainControl(id), id - kFirstModeButton == mode);
}

void previewQrPage() {
  try {
    // makeQrPng writes the resolved bank fields into its argument; this local copy keeps them out
    // of the controls and the saved account.
    QrProfile profile = readQrPage();
    const std::vector<uint8_t> png = makeQrPng(profile);  // a random memo draws a new wish
    showQrPreview(png, mainControl(kPicture), screenDpi);
    // Reached only once the picture is in the control, so a throw above leaves the flag and the
    // visible controls as they were.
    previewShown = true;
    showWindow(mainControl(kNoPreview), false);
    showWindow(mainControl(kPicture), true);
    setStatus(L"QR xem trước. Khi dán sẽ tạo lại theo lựa chọn đã lưu.");
  } catch (const std::exception& error) {
    showErrorBox(error);  // the previous preview stays
  }
}

bool saveQrPage() {
  try {
    const QrProfile profile = readQrPage();
    validateQrAccount(profile);
    saveQrProfile(profile);  // the values as read, not the resolved BIN
    setStatus(L"Đã lưu tài khoản QR trên máy.");
    return true;
  } catch (const std::exception& error) {
    showErrorBox(error);
    return false;
  }
}

bool qrPageHasUnsavedEdits() { return qrPageUnsaved(readQrPage(), savedAccount()); }

// True means the caller may go on. Yes allows it only if the save succeeds, No puts the saved
// values back first, and any other answer keeps the user's edits on the page.
bool qrPageLeaveCheck() {
  if (!qrPageHasUnsavedEdits()) return true;
  switch (askUser(L"Tài khoản QR đang sửa chưa được lưu. Lưu trước khi tiếp tục?", L"QR chưa lưu",
                  MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return saveQrPage();
    case IDNO:
      loadQrPage();
      return true;
    default:
      return false;
  }
}

void releaseQrPreview() {
  releaseQrPreview(mainControl(kPicture));
  // With the flag cleared, the next showQrPage shows the no-preview control instead of an empty
  // picture.
  previewShown = false;
}

}  // namespace quillmar
