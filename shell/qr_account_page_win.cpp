/*
 * Runs the page that edits the one saved QR account. Showing the page copies the saved account
 * into the controls; preview, save and the unsaved check all read the controls back through
 * readQrPage, so they judge the same values. The memo mode and whether a preview exists are kept
 * in a shared state, as no control is read for them. The frame reaches all this through the Page
 * table at the end, and build must run before anything that touches a control.
 */
#include "shell/qr_account_page.h"

#include <mutex>
#include <string>

#include "library/data_folder.h"
#include "library/text_encoding.h"
#include "qr/bank_directory.h"
#include "qr/qr_page.h"
#include "qr/qr_render.h"
#include "qr/qr_render_win.h"
#include "shell/page.h"
#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum QrAccountId : int {
  kSave = 420,
  kPreview = 421,
  // The first of three consecutive ids, 422 to 424, in the order of MemoMode. Code turns a mode
  // into a button and back by adding or subtracting this id, so 423 and 424 must stay free of
  // other uses.
  kFirstModeButton = 422,
  kOrderList = 425,
  kBank = 430,
  kAccountNumber = 431,
  kAccountName = 432,
  kAmount = 433,
  kMemo = 435,
  kPicture = 436,
  kHint = 437,
  kNoPreview = 438,
};
constexpr DWORD kButton = WS_TABSTOP;
constexpr DWORD kLine = WS_TABSTOP | ES_AUTOHSCROLL;

// Array order is Tab order. The picture and its placeholder overlap, so only one of them may be
// visible at a time.
constexpr ControlRow kQrControls[] = {
    {0, L"STATIC", L"Thông tin chuyển khoản", 0, 230, 130, 360, 20, Role::section},
    {0, L"STATIC", L"Ngân hàng", 0, 230, 172, 370, 20},
    {kBank, L"COMBOBOX", L"", WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, 230, 198,
     380, 200},
    {0, L"STATIC", L"Số tài khoản", 0, 230, 250, 180, 20},
    {0, L"STATIC", L"Tên chủ tài khoản", 0, 430, 250, 180, 20},
    {kAccountNumber, L"EDIT", L"", kLine, 240, 284, 160, 20},
    {kAccountName, L"EDIT", L"", kLine, 440, 284, 160, 20},
    {0, L"STATIC", L"Số tiền (VND)", 0, 230, 334, 380, 20},
    {kAmount, L"EDIT", L"", kLine, 240, 368, 360, 20},
    {0, L"STATIC", L"Nội dung chuyển khoản", 0, 230, 420, 380, 20},
    {kFirstModeButton, L"BUTTON", L"Ngẫu nhiên", kButton, 230, 446, 124, 34, Role::choice},
    {kFirstModeButton + 1, L"BUTTON", L"Cố định", kButton, 358, 446, 124, 34, Role::choice},
    {kFirstModeButton + 2, L"BUTTON", L"Để trống", kButton, 486, 446, 124, 34, Role::choice},
    {kHint, L"STATIC", L"Mỗi lần dán chọn một câu chúc mới.", 0, 230, 494, 380, 20},
    {kMemo, L"EDIT", L"", kLine, 240, 530, 360, 20},
    {0, L"STATIC", L"Ảnh QR", 0, 668, 130, 170, 20, Role::section},
    {kPicture, L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, 680, 198, 166, 166, Role::window},
    {kNoPreview, L"STATIC", L"Chưa tạo ảnh QR\r\n\r\nĐiền thông tin bên trái\r\nrồi bấm xem trước.",
     SS_CENTER, 677, 244, 172, 110, Role::preview},
    {kPreview, L"BUTTON", L"Xem trước", kButton, 668, 410, 190, 36},
    {0, L"STATIC", L"Tạo ngay trên máy", 0, 684, 470, 170, 20},
    {0, L"STATIC", L"Không cần Internet", 0, 684, 493, 170, 20},
    {kOrderList, L"BUTTON", L"Mã đơn đã gửi…", kButton, 210, 566, 170, 36},
    {kSave, L"BUTTON", L"Lưu tài khoản", kButton, 748, 566, 130, 36, Role::primary},
};

// Everything the page remembers between messages.
struct QrAccountPageState {
  // build overwrites this with the real place; setMemoMode compares it with the current page.
  int index = 1;         // its place in the frame's table
  MemoMode memoMode = MemoMode::random;
  bool preview = false;  // the picture control holds a preview (kept across page switches)
};
QrAccountPageState state;

QrProfile savedAccount() { return liveQrProfile(); }

void setText(int id, const std::u16string& text) { setControlText(id, toWide(text)); }

}  // namespace

// Reloading drops whatever was typed, so unsaved edits must be settled by qrPageLeaveCheck before
// the page is left.
void showQrPage() {
  showWindow(mainControl(kPicture), state.preview);
  showWindow(mainControl(kNoPreview), !state.preview);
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
  setMemoMode(memoModeOf(saved));
}

// The saved bank id goes along with the typed bank text, because the controls hold only text.
// Nothing is validated here; saveQrPage does that itself.
QrProfile readQrPage() {
  const QrPageTexts texts{fromWide(controlText(kBank)), fromWide(controlText(kAccountNumber)),
                          fromWide(controlText(kAccountName)), fromWide(controlText(kAmount)),
                          fromWide(controlText(kMemo))};
  return qrProfileFromPage(texts, state.memoMode, savedAccount().bankID);
}

void setMemoMode(MemoMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  // A mode without an entry in kMemoModes is ignored before anything changes, so state, hint and
  // buttons stay in step.
  if (index >= kMemoModes.size()) return;
  state.memoMode = mode;
  // The page test keeps the memo field from appearing on top of another page when the mode is set
  // while that one is shown. Hiding the field keeps its text.
  showWindow(mainControl(kMemo), currentPage() == state.index && mode == MemoMode::fixed);
  const std::u16string hint = utf8ToUtf16(kMemoModes[index].hint);
  setText(kHint, hint);
  // The memo field's frame is painted by the window; the buttons show the mode.
  if (HWND main = mainWindow.load()) InvalidateRect(main, nullptr, TRUE);
  // Each button is set, not just the new one, so the old choice is cleared: mode 1 selects 423 and
  // clears 422 and 424.
  for (int id = kFirstModeButton; id < kFirstModeButton + 3; ++id)
    setSelected(mainControl(id), id - kFirstModeButton == static_cast<int>(mode));
}

void previewQrPage() {
  try {
    QrProfile profile = readQrPage();
    const std::vector<uint8_t> png = makeQrPng(profile);  // a random memo draws a new wish
    showQrPreview(png, mainControl(kPicture), screenDpi());
    // Set only after the picture was made and shown; an exception before this leaves the flag and
    // both controls as they were.
    state.preview = true;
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
    // Validation throws before the save, so a rejected account never replaces the stored one.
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

bool qrPageLeaveCheck() {
  if (!qrPageHasUnsavedEdits()) return true;
  switch (askUser(L"Tài khoản QR đang sửa chưa được lưu. Lưu trước khi tiếp tục?", L"QR chưa lưu",
                  MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // A failed save returns false, which keeps the user on the page with the edits still in the
      // controls.
      return saveQrPage();
    case IDNO:
      loadQrPage();
      return true;
    // Cancel, and a box that could not be shown, both mean stay.
    default:
      return false;
  }
}

// Clearing the flag makes the next showQrPage bring back the placeholder instead of an empty
// picture.
void releaseQrPreview() {
  releaseQrPreview(mainControl(kPicture));
  state.preview = false;
}

MemoMode memoMode() { return state.memoMode; }

namespace {

// Creates the controls but leaves the account fields empty; showQrPage fills them on each switch
// to the page.
void build(int page) {
  state.index = page;
  for (const ControlRow& row : kQrControls) addPageControl(page, row);
  setSelected(mainControl(kFirstModeButton + static_cast<int>(state.memoMode)), true);
  HWND banks = mainControl(kBank);
  for (std::string_view entry : kBankPickerList) comboAdd(banks, toWide(utf8ToUtf16(entry)));
  editSetCue(mainControl(kAmount), L"Để trống nếu không cố định");
}

void onCommand(int id, int) {
  if (id == kSave) {
    saveQrPage();
  } else if (id == kPreview) {
    previewQrPage();
  } else if (id >= kFirstModeButton && id < kFirstModeButton + 3) {
    setMemoMode(static_cast<MemoMode>(id - kFirstModeButton));
  } else if (id == kOrderList) {
    // openOrderList throws when its window cannot be opened. The exception is caught here because
    // it must not travel out through a window procedure.
    try {
      openOrderList();
    } catch (const std::exception& error) {
      showErrorBox(error);
    }
  }
}

void onDestroy() { releaseQrPreview(); }

// An id missing here does not reach onCommand, so a new button needs an entry as well as a branch.
// The edit fields are left out, as typing triggers nothing.
constexpr int kCommands[] = {
    kSave, kPreview, kFirstModeButton, kFirstModeButton + 1, kFirstModeButton + 2, kOrderList};
// These are left, top, right, bottom, unlike the x, y, width, height of the control rows. The
// picture at 680, 198 with size 166 ends at 846, 364, inside the field that ends at 858, 386.
constexpr Card kCards[] = {{{210, 108, 630, 562}, Surface::card, 18},
                           {{648, 108, 878, 542}, Surface::card, 18},
                           {{668, 182, 858, 386}, Surface::field, 14}};

}  // namespace

// Members not named here keep their null defaults. Designated initializers must follow the order
// in which Page declares its members.
const Page qrAccountPage{
    .sidebar = {401, L"QR chuyển khoản", 0xED14, 156, 36},
    .title = L"QR chuyển khoản",
    .subtitle = L"Lưu tài khoản, tạo QR ngay khi dán.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
    .onShow = showQrPage,
    .onDestroy = onDestroy,
    .hasUnsavedEdits = qrPageHasUnsavedEdits,
    .onLeave = qrPageLeaveCheck,
    .unsavedReason = L"Có tài khoản QR chưa lưu",
};

}  // namespace quillmar
