#include "shell/backup_page.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "import/macro_import.h"
#include "library/backup.h"
#include "library/base64.h"
#include "library/data_folder.h"
#include "library/picture_shrink.h"
#include "library/pictures.h"
#include "library/text_encoding.h"
#include "shell/page.h"
#include "shell/templates_page.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/form_dialog.h"
#include "ui/frame.h"

namespace quillmar {
namespace {

const FileFilter kBackupFilter{L"Quillmar JSON", L"*.json"};

// The format is recognised from the content; the extensions only help to find the file.
const FileFilter kToolFilters[] = {
    {L"Mẫu từ công cụ khác", L"*.txt;*.tsv;*.yml;*.yaml;*.json;*.ahk"},
    {L"Tất cả file", L"*.*"},
};

// Once per import, before any picture is converted: "yes" shrinks them all.
bool askShrinkLarge(std::size_t count, const wchar_t* caption) {
  return askUser(wideFromUtf8(importShrinkQuestionText(count)), caption,
                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void reportImported() {
  afterLibraryImported();
  askUser(L"Đã nhập. Bản dữ liệu cũ được giữ trong Thư mục dữ liệu.", L"Hoàn tất", MB_OK);
}

std::filesystem::path askBackupPath(FileDialogKind kind) {
  return askFilePath(kind, std::span(&kBackupFilter, 1), L"json");
}

bool isUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == msgTrayCallback;
}

// Pictures done so far of an import, written by its worker thread.
std::atomic<std::size_t> pictureNumber{0};
std::atomic<std::size_t> pictureTotal{0};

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

}  // namespace

void runWithProgress(const std::function<void()>& work) {
  pictureNumber.store(0);
  pictureTotal.store(0);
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
  HCURSOR waitCursor = LoadCursorW(nullptr, IDC_WAIT);
  const uint8_t wasModal = modalFormOpen.exchange(1);
  std::size_t shown = 0;
  // A quit request is kept for after the work: put back at once, it would
  // wake every wait below and spin the loop.
  std::optional<int> quit;
  while (!finished.load()) {
    if (const std::size_t n = pictureNumber.load(); n != shown) {
      shown = n;
      setStatus(L"Đang chuyển ảnh " + std::to_wstring(n) + L"/" +
                std::to_wstring(pictureTotal.load()) + L"…");
      if (statusLine) UpdateWindow(statusLine);
    }
    if (main && GetCapture() != main && GetForegroundWindow() == main) SetCapture(main);
    SetCursor(waitCursor);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = static_cast<int>(msg.wParam);
        continue;
      }
      if (isUserInput(msg.message)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  worker.join();
  if (GetCapture() == main) ReleaseCapture();
  modalFormOpen.exchange(wasModal);
  setStatus(L"");
  if (quit) PostQuitMessage(*quit);  // for the program's own loop
  if (failure) std::rethrow_exception(failure);
}

void exportBackup() {
  try {
    if (!confirmLeaveTemplate()) return;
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
    if (!confirmLeaveTemplate()) return;
    const std::filesystem::path file = askBackupPath(FileDialogKind::open);
    if (file.empty()) return;
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const ImportSteps steps{
        runWithProgress,
        [](std::span<const uint8_t> bytes) { return decodePictureToPng(bytes); },
        [](std::size_t number, std::size_t total) {
          pictureTotal.store(total);
          pictureNumber.store(number);
        },
        askImportMode,
        offersShrink,
        [](std::size_t count) { return askShrinkLarge(count, L"Nhập sao lưu"); },
        [](std::span<const uint8_t> bytes) {
          return decodePictureToPng(bytes, [](PixelSize) { return true; });
        }};
    const std::optional<ImportOutcome> outcome = importBackupFile(file, dataFolder(), steps);
    SetCursor(before);
    if (outcome) reportImported();
  } catch (const std::exception& error) {
    setStatus(L"");
    showErrorBox(error);
  }
}

void importFromOtherTool() {
  try {
    if (!confirmLeaveTemplate()) return;
    const std::filesystem::path file = askFilePath(FileDialogKind::open, kToolFilters, L"txt");
    if (file.empty()) return;
    ToolImport found;
    std::size_t large = 0;
    runWithProgress([&] {
      found = readToolFile(file);
      for (const FoundTemplate& t : found.templates) {
        if (!t.record.imageData.empty() && offersShrink(base64Decode(t.record.imageData))) ++large;
      }
    });
    // Large photos are asked about once, as in a backup import.
    const bool shrink = large > 0 && askShrinkLarge(large, L"Nhập từ công cụ khác");
    runWithProgress([&] {
      convertPictures(found, [shrink](std::span<const uint8_t> bytes) {
        return decodePictureToPng(bytes, [shrink](PixelSize) { return shrink; });
      });
    });
    const std::wstring preview = wideFromUtf8(importPreviewText(found));
    if (found.templates.empty()) {
      askUser(preview.substr(0, preview.find(L"\n\nCó:")), L"Nhập từ công cụ khác",
              MB_OK | MB_ICONINFORMATION);
      return;
    }
    const std::optional<ImportOutcome> outcome =
        mergeRecordsIntoLibrary(recordsToMerge(found), dataFolder(), [&] {
          return askUser(preview, L"Nhập từ công cụ khác",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        });
    if (outcome) reportImported();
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
  addPageLabel(page, L"Xuất bản sao lưu", 138, 24);
  addPageLabel(page, L"Lưu mẫu trả lời, ảnh và cấu hình QR vào một file JSON.", 174, 24);
  addPageControl(page, {kExport, L"BUTTON", L"Xuất file sao lưu…", kButton, 234, 214, 230, 36});
  addPageLabel(page, L"Nhập bản sao lưu", 304, 24);
  addPageLabel(page, L"Hỗ trợ file từ Windows và Mac. Chọn nhập thêm hoặc thay thế.", 340, 24);
  addPageControl(page, {kImport, L"BUTTON", L"Chọn file để nhập…", kButton, 234, 380, 230, 36});
  addPageControl(
      page, {kImportFromTool, L"BUTTON", L"Nhập từ công cụ khác…", kButton, 480, 380, 250, 36});
  addPageControl(page,
                 {kOpenDataFolder, L"BUTTON", L"Mở thư mục dữ liệu", kButton, 234, 488, 230, 36});
}

void onCommand(int id, int) {
  if (id == kExport) exportBackup();
  if (id == kImport) importBackup();
  if (id == kImportFromTool) importFromOtherTool();
  if (id == kOpenDataFolder) openDataFolder();
}

constexpr int kCommands[] = {kExport, kImport, kImportFromTool, kOpenDataFolder};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

}  // namespace

const Page backupPage{
    .title = L"Sao lưu dữ liệu",
    .subtitle = L"Xuất hoặc nhập mẫu, ảnh và tài khoản QR.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
};

}  // namespace quillmar
