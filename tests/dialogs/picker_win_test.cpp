// The picker window driven from inside: a thread timer acts while the
// picker's own loop runs; the paste it hands on arrives as a thread message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialogs/picker.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"
#include "tests/dialog_dpi.h"
#include "tests/snippet_text.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

// Each test opens the real picker with `run`, which blocks in `openTemplatePicker` until the
// picker closes. Meanwhile a thread timer calls `scriptStep`, which hands the picker's window to
// the next step of the shared `script`. Steps look at the controls and post input, and whatever
// they post is handled before a later step checks it. Once `run` returns, the test collects the
// outcome with `takePaste` and checks that the modal state is undone. A script has to end by
// closing the picker, or the test never returns.
constexpr auto snippet = test::textSnippet;

// Steps run one after another, `gapMs` apart, each once the previous ran.
struct Script {
  // Each step receives the picker's window handle.
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
};
Script script;
// A thread timer has no window of its own, so this runs only when a message loop on this thread
// dispatches it. Windows produces timer messages only when no posted message is waiting, so keys
// posted by one step are processed before the next step runs.
void CALLBACK scriptStep(HWND, UINT, UINT_PTR id, DWORD) {
  HWND picker = FindWindowW(L"QuillmarPicker", nullptr);
  // A tick that comes before the picker is shown uses up no step.
  if (!picker || !IsWindowVisible(picker)) return;
  if (script.next >= script.steps.size()) {
    KillTimer(nullptr, id);
    return;
  }
  // The position advances before the call, so a tick arriving while a step pumps messages goes on
  // to the next step instead of repeating this one.
  script.steps[script.next++](picker);
}

// Posted rather than sent, so the keys pass through the picker's own message loop as real ones do.
// Their effect is visible only in a later step. In the key-up, 0xC0000001 is a repeat count of 1
// with the "was down" and "being released" bits set.
void key(HWND picker, int id, WPARAM vk) {
  PostMessageW(GetDlgItem(picker, id), WM_KEYDOWN, vk, 1);
  PostMessageW(GetDlgItem(picker, id), WM_KEYUP, vk, 0xC0000001);
}
void type(HWND picker, std::wstring_view text) {
  for (wchar_t c : text) PostMessageW(GetDlgItem(picker, 100), WM_CHAR, c, 1);
}
std::vector<std::wstring> lines(HWND picker) {
  HWND list = GetDlgItem(picker, 101);
  std::vector<std::wstring> out;
  const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // The length leaves out the terminating null that LB_GETTEXT also writes; it lands on the
    // string's own terminator.
    std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    out.push_back(line);
  }
  return out;
}
int selection(HWND picker) { return listSelection(GetDlgItem(picker, 101)); }

class PickerTest : public ::testing::Test {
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
    std::lock_guard lock(libraryMutex());
    setLiveSnippets({snippet(u"Báo giá", u";baogia", u"Giá hôm nay"), snippet(u"", u"", u""),
                     snippet(u"Chào", u";chao", u"Gửi anh báo giá mới"),
                     snippet(u"Đặt hàng", u";dathang", u"Đơn hàng")});
  }
  void TearDown() override {
    mainWindow = nullptr;
    hookThreadId = 0;
    script = {};
    // Drops a request the test left in the queue, which would otherwise leak and be taken for the
    // next test's paste.
    takePaste();
  }
  // The paste request the picker handed on, if any.
  std::unique_ptr<PasteRequest> takePaste() {
    MSG msg;
    // The window handle -1 limits the search to messages posted to the thread itself. The message
    // carries a raw pointer, and whoever removes it from the queue owns the request.
    if (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), msgPasteRequest, msgPasteRequest, PM_REMOVE))
      return std::unique_ptr<PasteRequest>(reinterpret_cast<PasteRequest*>(msg.lParam));
    return nullptr;
  }
  void run(std::vector<std::function<void(HWND)>> steps) {
    script = {std::move(steps), 0};
    SetTimer(nullptr, 0, 60, scriptStep);
    // Returns only after the picker has closed, so steps may capture the test's locals by
    // reference.
    openTemplatePicker({target_, target_});
  }
  static inline HWND owner_ = nullptr;
  static inline HWND target_ = nullptr;
};

TEST_F(PickerTest, OpensModallyWithItsControlsAndEscPastesNothing) {
  // Shows that the step ran at all; without it the test could pass with none of the checks inside
  // executed.
  bool checked = false;
  run({[&](HWND picker) {
    checked = true;
    EXPECT_EQ(windowText(picker), L"Tìm và dán mẫu");
    RECT client{};
    GetClientRect(picker, &client);
    EXPECT_EQ(client.right, 520);
    EXPECT_EQ(client.bottom, 360);
    EXPECT_EQ(GetWindow(picker, GW_OWNER), owner_);
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EXPECT_EQ(modalFormOpen.load(), 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(picker, 100));
    struct Want {
      int id;
      const wchar_t* cls;
      RECT rect;
      const wchar_t* text;
    };
    const Want wants[] = {{100, L"Edit", {16, 16, 504, 46}, L""},
                          {101, L"ListBox", {16, 58, 504, 298}, L""},
                          {1, L"Button", {288, 314, 388, 344}, L"Dán"},
                          {2, L"Button", {404, 314, 504, 344}, L"Hủy"}};
    for (const Want& w : wants) {
      HWND control = GetDlgItem(picker, w.id);
      ASSERT_TRUE(control) << w.id;
      EXPECT_EQ(className(control), w.cls);
      RECT r{};
      GetWindowRect(control, &r);
      // Converts the rectangle as two points, from screen to client coordinates, to compare with
      // the layout above.
      MapWindowPoints(nullptr, picker, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.left, w.rect.left) << w.id;
      EXPECT_EQ(r.top, w.rect.top) << w.id;
      EXPECT_EQ(r.right, w.rect.right) << w.id;
      // A list box without LBS_NOINTEGRALHEIGHT shows whole lines only.
      const int slack =
          w.id == 101 ? static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0)) : 0;
      EXPECT_LE(r.bottom, w.rect.bottom) << w.id;
      // The bottom edge may fall up to 3 pixels short: the search box, meant to end at 46, may end
      // at 43 to 46. The list may lose up to one line height more.
      EXPECT_GT(r.bottom, w.rect.bottom - slack - 4) << w.id;
      EXPECT_EQ(windowText(control), w.text);
    }
    // Every template with content, the first selected.
    EXPECT_EQ(lines(picker), (std::vector<std::wstring>{L"Báo giá    ;baogia", L"Chào    ;chao",
                                                        L"Đặt hàng    ;dathang"}));
    EXPECT_EQ(selection(picker), 0);
    key(picker, 100, VK_ESCAPE);
  }});
  EXPECT_TRUE(checked);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(modalFormOpen.load(), 0);
  EXPECT_FALSE(takePaste());
}

// On the monitor of the window it pastes into, at its scale; a move to a
// monitor of another scale lays it out again with a font of its own, which
// the main window's rescale cannot take away.
TEST_F(PickerTest, OpensOnTheTargetsMonitorAndFollowsADpiChange) {
  test::AfterDpiChange seen;
  run({[&](HWND picker) {
    test::expectCentredOn(picker, target_);
    seen = test::moveToDpi(picker, 96, 144, 100);
    key(picker, 100, VK_ESCAPE);
  }});
  // From 96 to 144 DPI everything grows by 1.5: the client area from 520 x 360 to 780 x 540, the
  // search box from 488 x 30 to 732 x 45, and the button's corner from (288, 314) to (432, 471).
  EXPECT_EQ(seen.client.right, 780);
  EXPECT_EQ(seen.client.bottom, 540);
  EXPECT_TRUE(test::sameRect(seen.control, {24, 24, 24 + 732, 24 + 45}));
  EXPECT_TRUE(test::sameRect(seen.ok, {432, 471, 432 + 150, 471 + 45}));
  EXPECT_EQ(seen.fontHeight, -20);
  EXPECT_EQ(seen.fontHeightAfterShell, -20);
  EXPECT_EQ(test::fontHeight(seen.font), 0) << "the font goes with the picker";
}

TEST_F(PickerTest, SearchArrowsAndEnterPasteTheSelectedTemplate) {
  // Typed without accents, this matches "Báo giá" by its title and "Chào" only by its text, "Gửi
  // anh báo giá mới". Each following step first checks what the keys of the step before did.
  run({[](HWND picker) { type(picker, L"bao gia"); },
       [](HWND picker) {
         EXPECT_EQ(lines(picker),
                   (std::vector<std::wstring>{L"Báo giá    ;baogia", L"Chào    ;chao"}));
         EXPECT_EQ(selection(picker), 0);
         key(picker, 100, VK_UP);  // stays on the first line
       },
       [](HWND picker) {
         EXPECT_EQ(selection(picker), 0);
         key(picker, 100, VK_DOWN);
       },
       [](HWND picker) {
         EXPECT_EQ(selection(picker), 1);
         key(picker, 100, VK_DOWN);  // stays on the last line
       },
       [](HWND picker) {
         EXPECT_EQ(selection(picker), 1);
         EXPECT_EQ(windowText(GetDlgItem(picker, 100)), L"bao gia");  // the caret did not move text
         key(picker, 100, VK_RETURN);
       }});
  const auto paste = takePaste();
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->snippet.title, u"Chào");
  EXPECT_EQ(paste->targetWindow, target_);
  EXPECT_EQ(paste->targetFocus, target_);
  EXPECT_EQ(paste->eraseCount, 0u);
  EXPECT_TRUE(paste->picture.empty());
  EXPECT_EQ(modalFormOpen.load(), 0);
}

TEST_F(PickerTest, NoMatchKeepsThePickerOpenOnEnter) {
  run({[](HWND picker) { type(picker, L"khong co"); },
       [](HWND picker) {
         EXPECT_TRUE(lines(picker).empty());
         // With an empty list Down has nothing to select and Enter nothing to paste; the next step
         // checks that neither closed the picker.
         key(picker, 100, VK_DOWN);
         key(picker, 100, VK_RETURN);
       },
       [](HWND picker) {
         EXPECT_TRUE(IsWindowVisible(picker));  // still open
         EXPECT_EQ(selection(picker), -1);
         // Cancels, since Enter left the picker open and `run` would otherwise not return.
         SendMessageW(GetDlgItem(picker, 2), BM_CLICK, 0, 0);
       }});
  EXPECT_FALSE(takePaste());
}

TEST_F(PickerTest, DoubleClickPastesAndTheSnapshotIsKept) {
  run({[](HWND picker) {
    // Edits made elsewhere while the picker is open are not seen.
    std::lock_guard lock(libraryMutex());
    setLiveSnippets({});
    listSelect(GetDlgItem(picker, 101), 2);
    // The notification a list box sends its parent on a double-click, sent directly so that no
    // mouse position matters.
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(101, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(GetDlgItem(picker, 101)));
  }});
  const auto paste = takePaste();
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->snippet.title, u"Đặt hàng");
}

TEST_F(PickerTest, TheCloseBoxEndsWithoutAChoice) {
  run({[](HWND picker) { PostMessageW(picker, WM_CLOSE, 0, 0); }});
  EXPECT_FALSE(takePaste());
}

// A global because a timer callback gets no pointer to the test's data.
bool pickerOpened = false;
// Closes a picker that opened although it should not have: the test then fails instead of hanging.
void CALLBACK closeAnyPicker(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND picker = FindWindowW(L"QuillmarPicker", nullptr)) {
    pickerOpened = true;
    PostMessageW(picker, WM_CLOSE, 0, 0);
  }
}

TEST_F(PickerTest, NotOpenedWhileAFormIsOpen) {
  // Poses as an open form. With the flag set, `openTemplatePicker` has to return without running a
  // loop, so the timer below gets no chance to fire.
  modalFormOpen.exchange(1);
  pickerOpened = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, closeAnyPicker);
  openTemplatePicker({target_, target_});
  KillTimer(nullptr, timer);
  // The flag is shared by the whole process; left set, it would keep the pickers of later tests
  // from opening.
  modalFormOpen.exchange(0);
  EXPECT_FALSE(pickerOpened);
  EXPECT_FALSE(takePaste());
}

TEST_F(PickerTest, AQuitRequestEndsThePickerAndReachesTheMainLoop) {
  run({[](HWND) { PostQuitMessage(7); }});
  MSG msg;
  // The picker's loop takes WM_QUIT out of the queue, so it has to post it again with the same
  // exit code for the loop outside. Removing it here also keeps it from ending the loop of a later
  // test.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(takePaste());
}

}  // namespace
}  // namespace quillmar
