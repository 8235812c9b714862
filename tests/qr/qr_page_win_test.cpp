// The QR account page on a stand-in main window that holds the page's
// controls; message boxes are answered by a thread timer.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "library/library_file.h"
#include "library/text_encoding.h"
#include "qr/qr_page.h"
#include "shell/page.h"
#include "shell/qr_account_page.h"
#include "state/shared_state.h"
#include "tests/win_test_support.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

constexpr const wchar_t* kBankMessage = L"Nhap BIN ngan hang 6 so va so tai khoan 6-19 ky tu";

// The answers to the next message boxes, in order: caption, button; the
// texts they showed are collected.
struct BoxAnswer {
  std::wstring caption;
  int button;
};
std::vector<BoxAnswer> answers;
std::vector<std::wstring> boxTexts;

BOOL CALLBACK findBox(HWND window, LPARAM found) {
  if (className(window) == L"#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}
void CALLBACK answerBox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  if (answers.empty()) {
    KillTimer(nullptr, id);
    return;
  }
  const BoxAnswer answer = answers.front();
  answers.erase(answers.begin());
  EXPECT_EQ(windowText(box), answer.caption);
  boxTexts.push_back(windowText(GetDlgItem(box, 0xFFFF)));
  PostMessageW(box, WM_COMMAND, answer.button, 0);
  if (answers.empty()) KillTimer(nullptr, id);
}
void expectBoxes(std::vector<BoxAnswer> next) {
  answers = std::move(next);
  boxTexts.clear();
  SetTimer(nullptr, 0, 40, answerBox);
}

class QrPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setScreenDpi(96);
    main_ = CreateWindowExW(0, L"STATIC", L"chính", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 900,
                            664, nullptr, nullptr, nullptr, nullptr);
    mainWindow = main_;
    auto add = [](const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) {
      return CreateWindowExW(0, cls, L"", WS_CHILD | style, x, y, w, h, main_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    HWND bank =
        add(L"COMBOBOX", WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWN, 430, 230, 198, 380, 200);
    for (const wchar_t* entry : {L"VCB - Vietcombank", L"BIDV - BIDV", L"MB - MB Bank"})
      comboAdd(bank, entry);
    for (int id : {431, 432, 433, 435}) add(L"EDIT", ES_AUTOHSCROLL, id, 240, 284, 160, 20);
    for (int id : {420, 421, 422, 423, 424}) add(L"BUTTON", 0, id, 230, 446, 124, 34);
    add(L"STATIC", 0, 437, 230, 494, 380, 20);
    add(L"STATIC", SS_BITMAP | SS_CENTERIMAGE, 436, 680, 198, 166, 166);
    add(L"STATIC", SS_CENTER, 438, 677, 244, 172, 110);
    status_ = add(L"STATIC", WS_VISIBLE, 0, 210, 632, 660, 20);
    setStatusLine(status_);
  }
  static void TearDownTestSuite() {
    releaseQrPreview();
    mainWindow = nullptr;
    setStatusLine(nullptr);
    DestroyWindow(main_);
  }
  void SetUp() override {
    markPageShown(1);
    setLibraryFilePath(dir.path() / "library.json");
    resetLiveLibrary();
    saveQrProfile({"VCB", "0123456789", "NGUYEN VAN A", "", "", true});
    showQrPage();
  }
  void TearDown() override {
    answers.clear();
    resetLiveLibrary();
    setLibraryFilePath({});
  }
  static QrProfile saved() { return liveQrProfile(); }
  static void setText(int id, std::wstring_view text) { setControlText(id, text); }
  static bool visible(int id) { return IsWindowVisible(mainControl(id)) != 0; }

  test::ScratchFolder dir;
  static inline HWND main_ = nullptr;
  static inline HWND status_ = nullptr;  // the status line
};

TEST_F(QrPageTest, ShowingThePageLoadsTheSavedAccount) {
  EXPECT_EQ(controlText(430), L"VCB");
  EXPECT_EQ(controlText(431), L"0123456789");
  EXPECT_EQ(controlText(432), L"NGUYEN VAN A");
  EXPECT_EQ(controlText(433), L"");
  EXPECT_EQ(memoMode(), MemoMode::random);
  EXPECT_EQ(controlText(437), L"Mỗi lần dán chọn một câu chúc mới.");
  EXPECT_FALSE(visible(435));
  EXPECT_EQ(windowText(status_), L"Chọn Ảnh / QR trong mẫu để dùng tài khoản này.");
  EXPECT_TRUE(qrPageLeaveCheck());  // nothing edited: no question
}

TEST_F(QrPageTest, MemoModesShowTheirHintAndTheMemoFieldOnlyWhenFixed) {
  const wchar_t* hints[] = {L"Mỗi lần dán chọn một câu chúc mới.",
                            L"Nhập nội dung dùng cho mọi lần dán.",
                            L"QR không kèm nội dung chuyển khoản."};
  setText(435, L"CAM ON");
  for (MemoMode mode : {MemoMode::fixed, MemoMode::empty, MemoMode::random, MemoMode::fixed}) {
    setMemoMode(mode);
    EXPECT_EQ(memoMode(), mode);
    EXPECT_EQ(controlText(437), hints[static_cast<int>(mode)]);
    EXPECT_EQ(visible(435), mode == MemoMode::fixed);
    EXPECT_EQ(controlText(435), L"CAM ON");  // switching never clears the memo
  }
  markPageShown(0);  // another page: the field stays hidden
  setMemoMode(MemoMode::fixed);
  EXPECT_FALSE(visible(435));
}

TEST_F(QrPageTest, APickedEntryIsStoredAsItsAliasAndShownAgainAsTyped) {
  SendMessageW(mainControl(430), CB_SETCURSEL, 1, 0);
  EXPECT_EQ(controlText(430), L"BIDV - BIDV");
  EXPECT_TRUE(saveQrPage());
  EXPECT_EQ(saved().bankID, "BIDV");
  EXPECT_EQ(windowText(status_), L"Đã lưu tài khoản QR trên máy.");
  EXPECT_EQ(parseLibraryDocument(readJsonFile(dir.path() / "library.json")).qrProfile.bankID,
            "BIDV");
  showQrPage();
  EXPECT_EQ(controlText(430), L"BIDV");
}

TEST_F(QrPageTest, ASavedBankNameWithADashIsNotAnUnsavedEdit) {
  // A bank with a branch note, as a backup may bring it; and the list's own form.
  for (const char* bank : {"970436 - CN Ha Noi", "VCB - Vietcombank"}) {
    SCOPED_TRACE(bank);
    saveQrProfile({bank, "0123456789", "NGUYEN VAN A", "", "", true});
    showQrPage();
    EXPECT_EQ(controlText(430), toWide(utf8ToUtf16(bank)));
    EXPECT_FALSE(qrPageHasUnsavedEdits());
    EXPECT_TRUE(qrPageLeaveCheck());  // no box: an unanswered one would fail the next test
    // Another field edited: "Có" saves the bank as shown, which the payload
    // refuses, instead of quietly storing a shortened name.
    setText(433, L"20000");
    expectBoxes({{L"QR chưa lưu", IDYES}, {L"Quillmar", IDOK}});
    EXPECT_FALSE(qrPageLeaveCheck());
    EXPECT_EQ(boxTexts,
              (std::vector<std::wstring>{
                  L"Tài khoản QR đang sửa chưa được lưu. Lưu trước khi tiếp tục?", kBankMessage}));
    EXPECT_EQ(saved().bankID, bank);
    EXPECT_EQ(saved().amount, "");
  }
}

TEST_F(QrPageTest, ARefusedBankThenTheUnsavedQuestion) {
  setText(430, L"MB Bank");
  expectBoxes({{L"Quillmar", IDOK}});
  EXPECT_FALSE(saveQrPage());
  EXPECT_EQ(boxTexts, std::vector<std::wstring>{kBankMessage});
  EXPECT_EQ(saved().bankID, "VCB");

  // Cancel keeps the edits; a failed Yes keeps the user on the page; No restores.
  expectBoxes({{L"QR chưa lưu", IDCANCEL}});
  EXPECT_FALSE(qrPageLeaveCheck());
  EXPECT_EQ(boxTexts, std::vector<std::wstring>{
                          L"Tài khoản QR đang sửa chưa được lưu. Lưu trước khi tiếp tục?"});
  EXPECT_EQ(controlText(430), L"MB Bank");
  expectBoxes({{L"QR chưa lưu", IDYES}, {L"Quillmar", IDOK}});
  EXPECT_FALSE(qrPageLeaveCheck());
  EXPECT_EQ(boxTexts.size(), 2u);
  expectBoxes({{L"QR chưa lưu", IDNO}});
  EXPECT_TRUE(qrPageLeaveCheck());
  EXPECT_EQ(controlText(430), L"VCB");
  EXPECT_EQ(saved().bankID, "VCB");
}

TEST_F(QrPageTest, YesSavesValidEdits) {
  setText(433, L"50000");
  expectBoxes({{L"QR chưa lưu", IDYES}});
  EXPECT_TRUE(qrPageLeaveCheck());
  EXPECT_EQ(saved().amount, "50000");
}

TEST_F(QrPageTest, MemoRules) {
  // Random mode saves although the hidden memo would fail.
  setText(435, L"ç€ quá dài cho một nội dung chuyển khoản");
  EXPECT_TRUE(saveQrPage());
  EXPECT_TRUE(saved().randomMemo);
  // Fixed mode with an empty memo saves and comes back as empty mode.
  setText(435, L"");
  setMemoMode(MemoMode::fixed);
  EXPECT_TRUE(saveQrPage());
  loadQrPage();
  EXPECT_EQ(memoMode(), MemoMode::empty);
  // Empty mode stores no memo even with text in the field.
  setText(435, L"CAM ON");
  EXPECT_TRUE(saveQrPage());
  EXPECT_EQ(saved().defaultMemo, "");
  EXPECT_FALSE(saved().randomMemo);
}

TEST_F(QrPageTest, PreviewsInRandomModeDifferAndSavingKeepsThePreview) {
  auto bitmapBits = [] {
    auto bitmap =
        reinterpret_cast<HBITMAP>(SendMessageW(mainControl(436), STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    std::vector<uint8_t> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    return bits;
  };
  previewQrPage();
  EXPECT_TRUE(visible(436));
  EXPECT_FALSE(visible(438));
  EXPECT_EQ(windowText(status_), L"QR xem trước. Khi dán sẽ tạo lại theo lựa chọn đã lưu.");
  const std::vector<uint8_t> first = bitmapBits();
  ASSERT_FALSE(first.empty());
  previewQrPage();
  const std::vector<uint8_t> second = bitmapBits();
  EXPECT_NE(first, second);  // a new wish each time
  EXPECT_TRUE(saveQrPage());
  EXPECT_EQ(bitmapBits(), second);

  // A failing preview keeps the previous picture.
  setText(431, L"12");
  expectBoxes({{L"Quillmar", IDOK}});
  previewQrPage();
  EXPECT_EQ(boxTexts, std::vector<std::wstring>{kBankMessage});
  EXPECT_EQ(bitmapBits(), second);
  // The preview survives a page switch.
  showQrPage();
  EXPECT_TRUE(visible(436));
  EXPECT_FALSE(visible(438));
}

}  // namespace
}  // namespace quillmar
