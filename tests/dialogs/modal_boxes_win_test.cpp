// While a message box of the program is up, its answer may act on what it
// asked about only if nothing changed under it: no picker or fill-in opens,
// and a dialog that does open and close leaves the box's owner disabled.
// Timers of this thread act inside the box's own loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "dialogs/fill_in.h"
#include "dialogs/picker.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/paste_delivery.h"
#include "library/data_folder.h"
#include "state/shared_state.h"
#include "tests/snippet_text.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"
#include "ui/main_window_services.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

HWND visibleOf(const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    HWND found;
  } search{cls, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (className(window) == s->cls && IsWindowVisible(window)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Closes any picker or form that appears, and remembers that one did.
int dialogsSeen = 0;
void CALLBACK closeDialogs(HWND, UINT, UINT_PTR, DWORD) {
  for (const wchar_t* cls : {L"QuillmarPicker", L"QuillmarForm"}) {
    if (HWND dialog = visibleOf(cls)) {
      ++dialogsSeen;
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
}

// Runs `whileUp` once, inside the loop of the next message box, then answers it.
std::function<void()> whileUp;
void CALLBACK actInBox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = visibleOf(L"#32770");
  if (!box) return;
  KillTimer(nullptr, id);
  whileUp();
  PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDNO) ? IDNO : IDOK, 0);
}

class ModalBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setScreenDpi(96);
    buildPalette();
    createFonts();
    owner_ = CreateWindowExW(0, L"STATIC", L"chính", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 400,
                             300, nullptr, nullptr, nullptr, nullptr);
    target_ = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 80, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(owner_);
    DestroyWindow(target_);
  }
  void SetUp() override {
    mainWindow = owner_;
    hookThreadId = GetCurrentThreadId();  // pastes come back to this thread
    dialogsSeen = 0;
    std::lock_guard lock(libraryMutex());
    setLiveSnippets({test::textSnippet(u"Chào", u";chao", u"Chào {ten}"),
                     test::textSnippet(u"Giá", u";gia", u"Giá hôm nay")});
  }
  void TearDown() override {
    mainWindow = nullptr;
    hookThreadId = 0;
    KillTimer(nullptr, guard_);
  }
  bool pasteArrived() {
    MSG msg;
    if (!PeekMessageW(&msg, reinterpret_cast<HWND>(-1), msgPasteRequest, msgPasteRequest,
                      PM_REMOVE))
      return false;
    delete reinterpret_cast<PasteRequest*>(msg.lParam);
    return true;
  }
  std::unique_ptr<PasteRequest> request(std::u16string text) {
    auto r = std::make_unique<PasteRequest>();
    r->snippet = test::textSnippet(u"Mẫu", u";mau", std::move(text));
    r->targetWindow = r->targetFocus = target_;
    return r;
  }
  // Shows a box the way `open` does, with `act` running while it is up.
  void withBoxUp(const std::function<void()>& open, std::function<void()> act) {
    guard();
    whileUp = std::move(act);
    SetTimer(nullptr, 0, 40, actInBox);
    open();
  }
  // One guard at a time: a stray one would close the dialogs of later tests.
  void guard() {
    KillTimer(nullptr, guard_);
    guard_ = SetTimer(nullptr, 0, 40, closeDialogs);
  }
  UINT_PTR guard_ = 0;
  static inline HWND owner_ = nullptr;
  static inline HWND target_ = nullptr;
};

// Every box of the program: its questions and notices, and the error box.
const std::pair<const char*, std::function<void()>> kBoxes[] = {
    {"askUser", [] { askUser(L"Xóa mẫu đang chọn?", L"Xóa mẫu", MB_YESNO | MB_DEFBUTTON2); }},
    {"showErrorBox", [] { showErrorBox(std::runtime_error("Khong luu duoc file")); }},
};

TEST_F(ModalBoxTest, NoPickerOrFillInOpensWhileABoxIsUp) {
  for (const auto& [name, open] : kBoxes) {
    SCOPED_TRACE(name);
    dialogsSeen = 0;
    bool ran = false;
    withBoxUp(open, [&] {
      ran = true;
      EXPECT_TRUE(modalUiOpen());
      openTemplatePicker({target_, target_});           // Ctrl+Alt+K
      preparePaste(request(u"Chào {ten}").release());   // a code with placeholders
      preparePaste(request(u"Giá hôm nay").release());  // and one without: dropped as well
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogsSeen, 0);
    EXPECT_FALSE(pasteArrived());
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(modalUiOpen());
  }
}

TEST_F(ModalBoxTest, ADialogClosedUnderABoxLeavesTheOwnerDisabled) {
  bool ran = false;
  withBoxUp(kBoxes[0].second, [&] {
    ran = true;
    ASSERT_FALSE(IsWindowEnabled(owner_));  // the box disabled it
    std::vector<FormField> fields{{L"ten", L"", false, false, false}};
    EXPECT_FALSE(runFormDialog(L"Điền thông tin mẫu", fields, L"Tiếp tục", L""));
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_FALSE(IsWindowEnabled(owner_));  // still the box's
    EXPECT_TRUE(modalUiOpen());
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(IsWindowEnabled(owner_));  // the box gave it back
}

TEST_F(ModalBoxTest, WithNoBoxThePickerAndTheFillInOpenAndEnableTheOwnerAgain) {
  guard();
  EXPECT_FALSE(modalUiOpen());
  openTemplatePicker({target_, target_});
  preparePaste(request(u"Chào {ten}").release());
  EXPECT_EQ(dialogsSeen, 2);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(pasteArrived());  // both cancelled
  preparePaste(request(u"Giá hôm nay").release());
  EXPECT_TRUE(pasteArrived());
}

}  // namespace
}  // namespace quillmar
