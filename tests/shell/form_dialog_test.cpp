// The form dialog driven from inside: a thread timer acts while the dialog's
// own loop runs. Real keys are driven from outside by form_dialog_keys.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "state/shared_state.h"
#include "tests/dialog_dpi.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"

namespace quillmar {
namespace {

FormField text(std::wstring label, std::wstring value, bool multiLine = false) {
  return {std::move(label), std::move(value), false, multiLine, false, {}};
}
FormField check(std::wstring label, std::wstring value) {
  return {std::move(label), std::move(value), true, false, false, {}};
}

// A field that accepts only "ok" and reads back what it was given.
FormField checked(std::wstring label) {
  FormField field = text(std::move(label), L"");
  field.check = [](const std::wstring& value) {
    return FormField::Check{value == L"ok", L"đọc lại: " + value};
  };
  return field;
}

TEST(FormDialogLayout, ClientSizeFollowsTheFields) {
  struct Row {
    std::vector<FormField> fields;
    std::wstring note;
    LONG height;
  };
  // The heights add up from parts: 72 for the frame and buttons, 58 for a one-line field, 152 for
  // a multi-line one, 30 for a tick box, 48 for a note and 40 for a read-back line. The second row
  // is 72 + 152 + 48 = 272.
  const Row rows[] = {
      {{text(L"Tên khách", L"")}, L"", 130},
      {{text(L"Nội dung", L"", true)}, L"Ghi chú", 272},
      {{check(L"Dán luôn", L"1"), text(L"A", L""), text(L"B", L"", true)}, L"", 72 + 30 + 58 + 152},
      {{}, L"", 72},
      {{checked(L"so_tien")}, L"", 72 + 58 + 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    const SIZE size = formClientSize96(row.fields, row.note);
    EXPECT_EQ(size.cx, 520);
    EXPECT_EQ(size.cy, row.height);
  }
}

// Runs `act` on the open form (once it exists) from a timer of this thread.
std::function<void(HWND)> pendingAction;
void CALLBACK actOnForm(HWND, UINT, UINT_PTR id, DWORD) {
  HWND form = FindWindowW(L"QuillmarForm", nullptr);
  // Until the form is on screen the timer is left running, so the search is tried again at the
  // next tick.
  if (!form || !IsWindowVisible(form)) return;
  KillTimer(nullptr, id);
  // Moved out and cleared before the call, since an action may store the next step in
  // pendingAction; clearing it afterwards would lose that step.
  auto act = std::move(pendingAction);
  pendingAction = nullptr;
  act(form);
}
bool runWith(std::vector<FormField>& fields, std::wstring_view note, std::function<void(HWND)> act,
             HWND target = nullptr) {
  // runFormDialog returns only when the form has closed, so the action and the timer must be in
  // place first. The action has to close the form or arrange for it to be closed, or the test
  // never ends.
  pendingAction = std::move(act);
  // With no window given, the timer's messages go to this thread's queue, and the dialog's own
  // loop passes them to actOnForm.
  SetTimer(nullptr, 0, 30, actOnForm);
  return runFormDialog(L"Điền thông tin", fields, L"Dán", note, target);
}

// One owner window for the suite: closing a window costs ~2 s under Xvfb.
class FormDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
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
    // The scale and mainWindow are shared state, so they are set anew for each test; 96 dpi lets
    // the expected sizes be written unscaled.
    setScreenDpi(96);
    mainWindow = owner_;
  }
  // Cleared so that nothing run later finds the owner window after the suite has destroyed it.
  void TearDown() override { mainWindow = nullptr; }
  static inline HWND owner_ = nullptr;
  static inline HWND target_ = nullptr;  // the window the user typed in
};

TEST_F(FormDialogTest, OpensModallyWithTheLaidOutControls) {
  struct Row {
    std::vector<FormField> fields;
    std::wstring note;
    LONG clientHeight;
  };
  const Row rows[] = {{{text(L"Tên khách", L"An")}, L"", 130},
                      {{text(L"Nội dung", L"dòng 1", true)}, L"Ghi chú cho người dùng", 272}};
  // A copy, because runWith takes the fields by non-const reference and the rows are const.
  for (Row row : rows) {
    SCOPED_TRACE(row.clientHeight);
    RECT client{};
    bool ownerEnabled = true;
    uint8_t flag = 0;
    HWND focus = nullptr, firstValue = nullptr;
    // What the form shows is copied to locals here and checked after the call, when its windows no
    // longer exist.
    runWith(row.fields, row.note, [&](HWND form) {
      GetClientRect(form, &client);
      test::expectCentredOn(form, owner_);  // no target: the main window's monitor
      ownerEnabled = IsWindowEnabled(owner_);
      flag = modalFormOpen.load();
      focus = GetFocus();
      firstValue = GetDlgItem(form, 100);
      // Posted, not sent, so the form closes from its own loop after this action has returned.
      PostMessageW(form, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(client.right, 520);
    EXPECT_EQ(client.bottom, row.clientHeight);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(focus, firstValue) << "the first value control has the focus";
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(modalFormOpen.load(), 0);
    EXPECT_FALSE(FindWindowW(L"QuillmarForm", nullptr)) << "destroyed after the loop";
  }
}

// Laid out at its monitor's DPI with a font of its own: a move to a monitor
// of another scale lays it out again, and the main window's rescale, which
// makes the shell's fonts again, cannot take its font away.
TEST_F(FormDialogTest, OpensOnTheTargetsMonitorAndFollowsADpiChange) {
  std::vector<FormField> fields = {text(L"Tên khách", L"An")};
  RECT client96{};
  LONG height96 = 0;
  test::AfterDpiChange seen;
  runWith(
      fields, L"",
      [&](HWND form) {
        test::expectCentredOn(form, target_);
        GetClientRect(form, &client96);
        height96 = test::fontHeight(test::fontOf(GetDlgItem(form, 100)));
        // The results are gathered while the form is alive; the handle kept in seen.font is looked
        // at again once it has closed.
        seen = test::moveToDpi(form, 96, 144, 100);
        PostMessageW(form, WM_CLOSE, 0, 0);
      },
      target_);
  EXPECT_EQ(client96.right, 520);
  EXPECT_EQ(client96.bottom, 130);
  EXPECT_EQ(height96, -13);
  EXPECT_EQ(seen.client.right, 780);
  EXPECT_EQ(seen.client.bottom, 195);
  // Sizes are 1.5 times those at 96 dpi: the edit's 18, 38, 484 x 28 become 27, 57, 726 x 42. Its
  // right edge, 753, leaves the same 27-pixel margin in the 780-pixel client area.
  EXPECT_TRUE(test::sameRect(seen.control, {27, 57, 27 + 726, 57 + 42}));
  EXPECT_TRUE(test::sameRect(seen.ok, {447, 123, 447 + 147, 123 + 45}));
  // A negative height asks for a character height, without the internal leading. 13 * 1.5 is 19.5,
  // and 20 is expected.
  EXPECT_EQ(seen.fontHeight, -20);
  EXPECT_EQ(seen.fontHeightAfterShell, -20);
  EXPECT_EQ(test::fontHeight(seen.font), 0) << "the font goes with the form";
}

TEST_F(FormDialogTest, OkReturnsEditedValuesAndCheckBoxesAsOneOrZero) {
  std::vector<FormField> fields = {check(L"Có QR", L"true"), check(L"Dán luôn", L"1"),
                                   text(L"Tên", L"An"), text(L"Ghi chú", L"x", true)};
  fields[2].readOnly = true;
  // -1 is not a state a tick box reports, so an action that never ran cannot pass the checks.
  LRESULT firstTicked = -1, secondTicked = -1;
  LONG_PTR readOnlyStyle = 0;
  const bool ok = runWith(fields, L"", [&](HWND form) {
    // Value controls are numbered from 100 in field order, so fields[3] is control 103.
    firstTicked = SendDlgItemMessageW(form, 100, BM_GETCHECK, 0, 0);
    secondTicked = SendDlgItemMessageW(form, 101, BM_GETCHECK, 0, 0);
    readOnlyStyle = GetWindowLongPtrW(GetDlgItem(form, 102), GWL_STYLE) & ES_READONLY;
    SetDlgItemTextW(form, 103, L"hai\r\ndòng");
    SendMessageW(form, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(firstTicked, BST_UNCHECKED) << "only \"1\" starts ticked";
  EXPECT_EQ(secondTicked, BST_CHECKED);
  EXPECT_NE(readOnlyStyle, 0);
  // A tick box is written back from its state, not its old text: "true" started unticked and so
  // returns as "0".
  EXPECT_EQ(fields[0].value, L"0");
  EXPECT_EQ(fields[1].value, L"1");
  EXPECT_EQ(fields[2].value, L"An");
  EXPECT_EQ(fields[3].value, L"hai\r\ndòng");
}

TEST_F(FormDialogTest, ACheckedFieldReadsBackAsTypedAndKeepsTheFormOpenWhenRefused) {
  std::vector<FormField> fields = {text(L"Tên", L""), checked(L"so_tien")};
  std::wstring whileTyping, afterRefusal;
  bool stillOpen = false;
  HWND focusAfterRefusal = nullptr, checkedEdit = nullptr;
  UINT_PTR second = 0;
  const bool ok = runWith(fields, L"", [&](HWND form) {
    checkedEdit = GetDlgItem(form, 101);
    // Setting the text of a one-line edit notifies its parent before the call returns, so the
    // read-back line, control 301, can be read at once.
    SetDlgItemTextW(form, 101, L"sai");
    whileTyping = windowText(GetDlgItem(form, 301));
    SetDlgItemTextW(form, 101, L"sai nữa");
    SendMessageW(form, WM_COMMAND, IDOK, 0);
    // The next step runs only if the loop goes on with the form still up.
    pendingAction = [&](HWND same) {
      stillOpen = true;
      afterRefusal = windowText(GetDlgItem(same, 301));
      focusAfterRefusal = GetFocus();
      SetDlgItemTextW(same, 101, L"ok");
      SendMessageW(same, WM_COMMAND, IDOK, 0);
    };
    // The first timer stopped itself before this action ran, so the second step needs one of its
    // own.
    second = SetTimer(nullptr, 0, 30, actOnForm);
  });
  // If the refused value had closed the form, the timer would still be running and pendingAction
  // would still refer to this test's locals. Both are dropped before any ASSERT can leave the
  // test.
  KillTimer(nullptr, second);
  pendingAction = nullptr;
  EXPECT_TRUE(ok);
  EXPECT_EQ(whileTyping, L"đọc lại: sai");
  ASSERT_TRUE(stillOpen) << "a refused value closed the form";
  EXPECT_EQ(afterRefusal, L"đọc lại: sai nữa");
  EXPECT_EQ(focusAfterRefusal, checkedEdit);
  EXPECT_EQ(fields[1].value, L"ok");
}

TEST_F(FormDialogTest, EveryWayOfClosingButOkLeavesTheCallersValues) {
  const std::vector<std::pair<const char*, std::function<void(HWND)>>> closers = {
      {"Huy button", [](HWND form) { SendMessageW(form, WM_COMMAND, IDCANCEL, 0); }},
      {"close box", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }},
  };
  for (const auto& [name, close] : closers) {
    SCOPED_TRACE(name);
    std::vector<FormField> fields = {text(L"Tên", L"An"), check(L"QR", L"1")};
    const std::vector<FormField> before = fields;
    const bool ok = runWith(fields, L"", [&](HWND form) {
      // Both fields are changed before closing, so a form that wrote straight into the caller's
      // fields would be caught.
      SetDlgItemTextW(form, 100, L"đã sửa");
      SendDlgItemMessageW(form, 101, BM_SETCHECK, BST_UNCHECKED, 0);
      close(form);
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(fields.size(), before.size());
    EXPECT_EQ(fields[0].value, L"An");
    EXPECT_EQ(fields[1].value, L"1");
  }
}

TEST_F(FormDialogTest, QuitRequestCancelsAndIsPassedOn) {
  std::vector<FormField> fields = {text(L"Tên", L"An")};
  // The quit request ends the form's loop, so this action needs no close message. The form must
  // still enable its owner again and clear the modal flag.
  const bool ok = runWith(fields, L"", [](HWND) { PostQuitMessage(7); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(fields[0].value, L"An");
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(modalFormOpen.load(), 0);
  MSG msg{};
  // The form has to post the request again for the outer loop, with its exit code. Removing it
  // here also keeps it from ending the next test's dialog at once.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(FormDialogTest, ButtonsAreDrawnByTheThemeAndOkIsThePrimaryAction) {
  std::vector<FormField> fields = {text(L"Tên", L""), check(L"QR", L"")};
  LONG_PTR okType = -1, cancelType = -1;
  // Both start as the opposite of what is expected, so the checks fail if the action never runs.
  Role okRole = Role::plain, cancelRole = Role::primary;
  runWith(fields, L"ghi chú", [&](HWND form) {
    HWND ok = GetDlgItem(form, IDOK);
    HWND cancel = GetDlgItem(form, IDCANCEL);
    // The button type is a number in the low bits of the style, not a set of flags, so it is
    // masked out and compared as a whole.
    okType = GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK;
    cancelType = GetWindowLongPtrW(cancel, GWL_STYLE) & BS_TYPEMASK;
    okRole = roleOf(ok);
    cancelRole = roleOf(cancel);
    PostMessageW(form, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(okType, BS_OWNERDRAW);
  EXPECT_EQ(cancelType, BS_OWNERDRAW);
  EXPECT_EQ(okRole, Role::primary);
  EXPECT_EQ(cancelRole, Role::plain);
}

// ---- File dialogs ----------------------------------------------------------

// Acts on the system file dialog of this thread once it is shown.
std::function<void(HWND)> fileDialogAction;
void CALLBACK actOnFileDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  // The system dialog's handle is not returned to the caller, so it is looked for among this
  // thread's windows by #32770, the class of standard dialogs. Returning FALSE ends the search at
  // the first visible one.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) {
        wchar_t cls[16] = {};
        GetClassNameW(window, cls, 16);
        if (std::wstring_view(cls) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  KillTimer(nullptr, id);
  // Taken out before the call, as in actOnForm, so that the slot is empty for the next dialog.
  auto act = std::move(fileDialogAction);
  fileDialogAction = nullptr;
  act(dialog);
}

constexpr int fileNameField = 1148;  // cmb13
constexpr int fileTypeField = 1136;  // cmb1

std::wstring controlText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

TEST(FileDialog, ReturnsTheChosenPathOrNothing) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillmar-ask";
  std::filesystem::create_directories(folder);
  const std::filesystem::path existing = folder / "anh.png";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the dialog is asked to open it.
  std::ofstream(existing) << "x";
  const FileFilter pictures[] = {{L"Ảnh PNG, JPG, BMP, TIFF", L"*.png;*.jpg;*.jpeg;*.bmp;*.tiff"}};
  const FileFilter backups[] = {{L"Sao lưu Quillmar", L"*.json"}};

  std::wstring typeShown;
  fileDialogAction = [&](HWND dialog) {
    typeShown = controlText(dialog, fileTypeField);
    SetDlgItemTextW(dialog, fileNameField, existing.c_str());
    // Posted so that the timer callback returns before the dialog begins to close.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  SetTimer(nullptr, 0, 50, actOnFileDialog);
  EXPECT_EQ(askFilePath(FileDialogKind::open, pictures, L""), existing);
  EXPECT_EQ(typeShown, L"Ảnh PNG, JPG, BMP, TIFF");

  std::wstring proposed;
  fileDialogAction = [&](HWND dialog) {
    proposed = controlText(dialog, fileNameField);
    // Typed without an extension on purpose: the L"json" passed to askFilePath has to turn it into
    // sao-luu.json.
    SetDlgItemTextW(dialog, fileNameField, (folder / "sao-luu").c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  SetTimer(nullptr, 0, 50, actOnFileDialog);
  EXPECT_EQ(askFilePath(FileDialogKind::save, backups, L"json"), folder / "sao-luu.json")
      << "the default extension is added";
  EXPECT_EQ(proposed, L"Quillmar-sao-luu.quillmar.json");

  fileDialogAction = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
  SetTimer(nullptr, 0, 50, actOnFileDialog);
  // Cancelling is reported as an empty path, not as an error.
  EXPECT_TRUE(askFilePath(FileDialogKind::open, pictures, L"").empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillmar
