#include "shell/backup_page.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "base/owners_win.h"
#include "import/tool_import.h"
#include "library/backup.h"
#include "library/base64.h"
#include "library/data_folder.h"
#include "library/picture_shrink.h"
#include "library/pictures.h"
#include "library/text_encoding.h"
#include "shell/page.h"
#include "shell/team_panel.h"
#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"
#include "ui/main_window_services.h"
#include "ui/modal_win.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

const FileFilter kBackupFilter{L"Quillmar JSON", L"*.json"};

// The format is recognised from the content; the extensions only help to find the file.
const FileFilter kToolFilters[] = {
    {L"Mẫu từ công cụ khác", L"*.txt;*.tsv;*.csv;*.yml;*.yaml;*.json;*.ahk"},
    {L"Tất cả file", L"*.*"},
};

// Once per import, before any picture is converted: "yes" shrinks them all.
bool askShrinkLarge(std::size_t count, const wchar_t* caption) {
  return askUser(wideFromUtf8(importShrinkQuestionText(count)), caption,
                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

// The pages reload first, so they already show the imported library while the message box is open.
void reportImported() {
  libraryReplaced();
  askUser(L"Đã nhập. Bản dữ liệu cũ được giữ trong Thư mục dữ liệu.", L"Hoàn tất", MB_OK);
}

constexpr const wchar_t* kToolCaption = L"Nhập từ công cụ khác";

// An empty path means that no file was chosen; callers then return without a message.
std::filesystem::path askBackupPath(FileDialogKind kind) {
  return askFilePath(kind, std::span(&kBackupFilter, 1), L"json");
}

// Pictures done so far of an import, written by its worker thread.
std::atomic<std::size_t> pictureNumber{0};
// Stored before pictureNumber, so a UI thread that sees a picture number also finds the total that
// belongs to it.
std::atomic<std::size_t> pictureTotal{0};
// Set by "Hủy" (or a quit request): the work stops at its next check.
std::atomic<bool> importCancel{false};

constexpr wchar_t kProgressClass[] = L"QuillmarProgress";
constexpr int kProgressText = 100;
constexpr DWORD kProgressStyle = WS_CAPTION | WS_SYSMENU;
// A step quicker than this shows no window at all.
constexpr ULONGLONG kProgressDelayMs = 300;

// Disabling the button shows that the request was taken; the window itself stays until the worker
// has really ended.
void showCancelling(HWND window) {
  SetDlgItemTextW(window, kProgressText, L"Đang hủy…");
  EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
}

// Closing the window counts as "Hủy". Both only set the flag and return 0, so DefWindowProcW never
// destroys the window on WM_CLOSE; runWithProgress still holds the handle and destroys it itself.
LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  LRESULT themed = 0;
  if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
    importCancel.store(true);
    showCancelling(window);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The progress window over the main window: what is being done and "Hủy".
HWND openProgressWindow(HWND owner, std::wstring_view title) {
  // Null here is not fatal: the work goes on without a window, and the wait loop tries again on
  // its next turn.
  if (!registerModalClass(kProgressClass, progressProc)) return nullptr;
  const SIZE border = borderOverhead(kProgressStyle, owner ? windowDpi(owner) : 0);
  RECT ownerRect{};
  if (owner) GetWindowRect(owner, &ownerRect);
  // A string_view need not end in a null character, which CreateWindowExW requires, hence the
  // copy.
  const std::wstring caption(title);
  HWND window =
      CreateWindowExW(0, kProgressClass, caption.c_str(), kProgressStyle, ownerRect.left + 60,
                      ownerRect.top + 60, scaled(380) + border.cx, scaled(112) + border.cy, owner,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  keepInsideWorkArea(window);
  // In layout units the text ends at 18 + 344 = 362 and the button at 264 + 98 = 362, leaving 18
  // of the 380 width as right margin.
  createControl(window, {kProgressText, L"STATIC", L"Đang đọc file…", 0, 18, 18, 344, 40});
  createControl(window, {IDCANCEL, L"BUTTON", L"Hủy", WS_TABSTOP, 264, 66, 98, 30});
  applyTitleBarTheme(window);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(GetDlgItem(window, IDCANCEL));
  return window;
}

// Cancel is the default button, so a hasty Enter neither merges nor replaces. Any answer other
// than Yes or No gives nullopt.
std::optional<ImportMode> askImportMode(std::size_t count) {
  switch (askUser(wideFromUtf8(importQuestionText(count)), L"Nhập sao lưu",
                  MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3)) {
    case IDYES:
      return ImportMode::merge;
    case IDNO:
      return ImportMode::replace;
    default:
      return std::nullopt;
  }
}

// The work's state in the progress window and, once pictures are being
// converted, in the status line; `shown` is the text shown so far.
void showProgress(HWND progress, std::wstring& shown) {
  const std::size_t n = pictureNumber.load();
  const std::wstring text = importCancel.load() ? L"Đang hủy…"
                            : n == 0            ? L"Đang đọc file…"
                                     : L"Đang chuyển ảnh " + std::to_wstring(n) + L"/" +
                                           std::to_wstring(pictureTotal.load()) + L"…";
  if (text == shown) return;
  shown = text;
  if (n != 0) setStatus(text);
  if (progress) SetDlgItemTextW(progress, kProgressText, text.c_str());
}

// Serves the UI thread's messages for up to 50 ms. A quit request is kept
// in `quit` for after the work: put back at once, it would wake every wait
// and spin the loop.
void serveMessagesWhileWorking(HWND progress, std::optional<int>& quit) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = static_cast<int>(msg.wParam);
      importCancel.store(true);  // the program is ending: no use finishing
      continue;
    }
    if (progress && IsDialogMessageW(progress, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

void runWithProgress(const std::function<void()>& work, std::wstring_view title) {
  pictureNumber.store(0);
  pictureTotal.store(0);
  importCancel.store(false);
  std::atomic<bool> finished{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    finished.store(true);
  });

  HWND main = mainWindow.load();
  const uint8_t wasModal = modalFormOpen.exchange(1);
  // The system holds back the user's input to a disabled window; the tray's
  // messages still arrive, so its menu works meanwhile.
  ScopedDisable mainDisabled(main);
  HWND progress = nullptr;
  const ULONGLONG showAt = GetTickCount64() + kProgressDelayMs;
  std::wstring shown;
  std::optional<int> quit;
  while (!finished.load()) {
    if (!progress && GetTickCount64() >= showAt) progress = openProgressWindow(main, title);
    showProgress(progress, shown);
    serveMessagesWhileWorking(progress, quit);
  }
  worker.join();
  // The main window enabled before the progress window goes, so that
  // activation returns to it.
  mainDisabled.restore();
  if (progress) DestroyWindow(progress);
  modalFormOpen.exchange(wasModal);
  setStatus(L"");
  if (quit) PostQuitMessage(*quit);  // for the program's own loop
  if (failure) std::rethrow_exception(failure);
}

void exportBackup() {
  try {
    // Asked even when another page is shown, so edits open on the templates page are settled
    // before the library is written out.
    if (!pageMayBeLeft(kTemplatesPage)) return;
    const std::filesystem::path file = askBackupPath(FileDialogKind::save);
    if (file.empty()) return;
    exportBackupFile(file, dataFolder());
    askUser(L"Đã xuất mẫu, ảnh và cấu hình QR. Giữ file ở nơi riêng tư.", L"Đã sao lưu", MB_OK);
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

void importBackup() {
  try {
    if (!pageMayBeLeft(kTemplatesPage)) return;
    const std::filesystem::path file = askBackupPath(FileDialogKind::open);
    if (file.empty()) return;
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The entries are matched by position, so their order must follow the fields of ImportSteps.
    const ImportSteps steps{
        [](const std::function<void()>& work) {
          runWithProgress(
              [&] {
                work();
                // Catches a "Hủy" pressed after the last check inside the work, which would
                // otherwise return as if it had finished.
                if (importCancel.load()) throw ImportCancelled();
              },
              L"Nhập sao lưu");
        },
        [](std::span<const uint8_t> bytes) { return decodePictureToPng(bytes); },
        [](std::size_t number, std::size_t total) {
          // Thrown inside the work, this travels through runWithProgress back to the catch at the
          // end of importBackup.
          if (importCancel.load()) throw ImportCancelled();
          pictureTotal.store(total);
          pictureNumber.store(number);
        },
        askImportMode,
        offersShrink,
        [](std::size_t count) { return askShrinkLarge(count, L"Nhập sao lưu"); },
        [](std::span<const uint8_t> bytes) {
          // The question was already answered with yes for all pictures, so this predicate agrees
          // for each size.
          return decodePictureToPng(bytes, [](PixelSize) { return true; });
        }};
    const std::optional<ImportOutcome> outcome = importBackupFile(file, dataFolder(), steps);
    SetCursor(before);
    if (outcome) reportImported();
  } catch (const ImportCancelled&) {
    // "Hủy": nothing was changed.
  } catch (const std::exception& error) {
    setStatus(L"");
    showErrorBox(error);
  }
}

void importFromOtherTool() {
  try {
    if (!pageMayBeLeft(kTemplatesPage)) return;
    const std::filesystem::path file = askFilePath(FileDialogKind::open, kToolFilters, L"txt");
    if (file.empty()) return;
    ToolImport found;
    std::size_t large = 0;
    runWithProgress(
        [&] {
          // What the library already holds counts against the file's 200 MB.
          found = readToolFile(file, &importCancel, limitsBeside(*liveSnippets()));
          for (const FoundTemplate& t : found.templates) {
            if (importCancel.load()) throw ImportCancelled();
            if (t.picture && offersShrink(base64Decode(*t.picture))) ++large;
          }
        },
        kToolCaption);
    // Large photos are asked about once, as in a backup import.
    const bool shrink = large > 0 && askShrinkLarge(large, kToolCaption);
    runWithProgress(
        [&] {
          convertPictures(
              found,
              [shrink](std::span<const uint8_t> bytes) {
                return decodePictureToPng(bytes, [shrink](PixelSize) { return shrink; });
              },
              &importCancel);
        },
        kToolCaption);
    const std::wstring preview = wideFromUtf8(importPreviewText(found));
    if (found.templates.empty()) {
      askUser(wideFromUtf8(importSummaryText(found)), kToolCaption, MB_OK | MB_ICONINFORMATION);
      return;
    }
    const std::optional<ImportOutcome> outcome =
        mergeRecordsIntoLibrary(recordsToMerge(found), dataFolder(), [&] {
          return askUser(preview, kToolCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
                 IDYES;
        });
    if (outcome) reportImported();
  } catch (const ImportCancelled&) {
    // "Hủy": nothing was changed.
  } catch (const std::exception& error) {
    setStatus(L"");
    showErrorBox(error);
  }
}

namespace {

enum BackupId : int {
  kExport = 510,
  kImport = 511,
  kImportFromTool = 512,
  kOpenDataFolder = 206,
};

void build(int page) {
  constexpr DWORD kButton = WS_TABSTOP;
  addPageLabel(page, L"Xuất bản sao lưu", 124, 24);
  addPageLabel(page, L"Lưu mẫu trả lời, ảnh và cấu hình QR vào một file JSON.", 150, 24);
  addPageControl(page, {kExport, L"BUTTON", L"Xuất file sao lưu…", kButton, 234, 180, 230, 36});
  addPageControl(page,
                 {kOpenDataFolder, L"BUTTON", L"Mở thư mục dữ liệu", kButton, 480, 180, 230, 36});
  addPageLabel(page, L"Nhập bản sao lưu", 232, 24);
  addPageLabel(page, L"Hỗ trợ file từ Windows và Mac. Chọn nhập thêm hoặc thay thế.", 258, 24);
  addPageControl(page, {kImport, L"BUTTON", L"Chọn file để nhập…", kButton, 234, 288, 230, 36});
  addPageControl(
      page, {kImportFromTool, L"BUTTON", L"Nhập từ công cụ khác…", kButton, 480, 288, 250, 36});
  buildTeamCard(page);
}

void onCommand(int id, int code) {
  if (id == kExport) exportBackup();
  if (id == kImport) importBackup();
  if (id == kImportFromTool) importFromOtherTool();
  if (id == kOpenDataFolder) openDataFolder();
  teamCardCommand(id, code);
}

constexpr int kCommands[] = {kExport,          kImport,          kImportFromTool, kOpenDataFolder,
                             kTeamCommands[0], kTeamCommands[1], kTeamCommands[2]};
// The backup card above the team library's.
constexpr Card kCards[] = {{{210, 108, 878, 344}, Surface::card, 18},
                           {{210, 356, 878, 584}, Surface::card, 18}};

}  // namespace

const Page backupPage{
    .sidebar = {403, L"Sao lưu & nhập", 0xE74E, 496, 34},
    .title = L"Sao lưu dữ liệu",
    .subtitle = L"Xuất hoặc nhập mẫu, ảnh và tài khoản QR.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
    .onStart = startTeamCard,
};

}  // namespace quillmar
