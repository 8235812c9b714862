#include "shell/team_panel.h"

#include <windows.h>

#include <shobjidl.h>

#include <chrono>
#include <memory>
#include <optional>

#include "base/owners_win.h"
#include "library/data_folder.h"
#include "library/settings.h"
#include "library/text_encoding.h"
#include "shell/page.h"
#include "shell/qr_account_page.h"
#include "shell/team_card.h"
#include "shell/team_sync.h"
#include "shell/templates_page.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum TeamId : int {
  kChooseFolder = 513,
  kFolder = 514,
  kSyncNow = 515,
  kName = 516,
  kSaveName = 517,
  kStatus = 518,
  kPeers = 519,
};

std::optional<TeamReport> lastReport;
// The pending account the user chose to keep the old one against: not asked again.
std::optional<QrProfile> keptAgainst;
bool asking = false;

std::wstring wide(const std::string& utf8) {
  const std::u16string text = utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

std::string nameOrComputer(const std::u16string& name) {
  return name.empty() ? computerName() : utf16ToUtf8(name);
}

bool folderSet() { return !currentSettings().teamFolder.empty(); }

std::string statusText() { return teamStatusText(folderSet(), lastReport); }

std::int64_t localOffsetMs() {
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  FILETIME u{}, l{};
  SystemTimeToFileTime(&utc, &u);
  SystemTimeToFileTime(&local, &l);
  const auto ticks = [](FILETIME f) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(f.dwHighDateTime) << 32) |
                                     f.dwLowDateTime);
  };
  return (ticks(l) - ticks(u)) / 10000;
}

void showStatus() {
  setControlText(kStatus, wide(statusText()));
  HWND list = mainControl(kPeers);
  if (list) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (lastReport && folderSet()) {
      const std::int64_t offset = localOffsetMs();
      const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count() +
                               offset;
      for (const std::string& line :
           peerLines(lastReport->peers, nameOrComputer(currentSettings().teamName), now, offset)) {
        const std::wstring text = wide(line);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
    }
  }
  refreshTrayIcon();
}

// Folder and name as the boxes hold them, kept and handed to the sync thread.
bool applyBoxes() {
  Settings next = currentSettings();
  next.teamFolder = fromWide(controlText(kFolder));
  next.teamName = fromWide(controlText(kName));
  if (next.teamFolder != currentSettings().teamFolder) lastReport.reset();
  if (!(next == currentSettings()) && !saveSettings(next)) {
    askUser(L"Không lưu được cài đặt thư viện nhóm.", L"Quillmar", MB_OK | MB_ICONERROR);
    return false;
  }
  const Settings& now = currentSettings();
  configureTeamSync(
      std::filesystem::path(std::wstring(now.teamFolder.begin(), now.teamFolder.end())),
      nameOrComputer(now.teamName));
  return true;
}

std::wstring pickFolder() {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog))))
    return {};
  std::wstring chosen;
  DWORD options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Chọn thư mục nhóm");
  if (SUCCEEDED(dialog->Show(mainWindow.load()))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = path;
        CoTaskMemFree(path);
      }
      item->Release();
    }
  }
  dialog->Release();
  return chosen;
}

void askAboutPending(const TeamReport& report) {
  if (asking || !askAboutAccount(report.pendingAccount, report.account, keptAgainst)) return;
  // Another question is up: asked after the next round instead.
  if (modalUiOpen()) return;
  asking = true;
  const QrProfile pending = *report.pendingAccount;
  const std::wstring text = wide(accountQuestionText(report.account, pending)) + L"\n\nCó: " +
                            wide(kUseNewAccount) + L"\nKhông: " + wide(kKeepOldAccount);
  const int answer =
      askUser(text, wide(kAccountQuestionTitle), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  asking = false;
  if (answer == IDYES) {
    keptAgainst.reset();
    requestTeamRound(true);
  } else {
    keptAgainst = pending;
  }
}

}  // namespace

void buildTeamCard(int page) {
  constexpr DWORD kButton = WS_TABSTOP;
  constexpr DWORD kLine = WS_TABSTOP | ES_AUTOHSCROLL;
  addPageControl(page, {0, L"STATIC", L"Thư viện nhóm", 0, 234, 372, 610, 24, Role::section});
  addPageControl(page, {0, L"STATIC", L"Thư mục", 0, 234, 412, 96, 24, Role::card});
  addPageControl(page, {kFolder, L"EDIT", L"", kLine, 344, 409, 316, 20});
  addPageControl(page, {kChooseFolder, L"BUTTON", L"Chọn thư mục…", kButton, 684, 402, 160, 32});
  addPageControl(page, {0, L"STATIC", L"Tên máy này", 0, 234, 450, 100, 24, Role::card});
  addPageControl(page, {kName, L"EDIT", L"", kLine, 344, 447, 180, 20});
  addPageControl(page, {kSaveName, L"BUTTON", L"Lưu tên", kButton, 544, 440, 130, 32});
  addPageControl(page,
                 {kSyncNow, L"BUTTON", L"Đồng bộ ngay", kButton, 684, 440, 160, 32, Role::primary});
  addPageControl(page, {kStatus, L"STATIC", L"", 0, 234, 480, 610, 24, Role::card});
  addPageControl(page, {kPeers, L"LISTBOX", L"", WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 234,
                        506, 610, 66});
}

void startTeamCard() {
  const Settings& s = currentSettings();
  setControlText(kFolder, std::wstring(s.teamFolder.begin(), s.teamFolder.end()));
  setControlText(kName, s.teamName.empty() ? wide(computerName())
                                           : std::wstring(s.teamName.begin(), s.teamName.end()));
  startTeamSync(dataFolder(),
                std::filesystem::path(std::wstring(s.teamFolder.begin(), s.teamFolder.end())),
                nameOrComputer(s.teamName));
  showStatus();
}

bool teamCardCommand(int id, int) {
  if (id == kChooseFolder) {
    const std::wstring folder = pickFolder();
    if (folder.empty()) return true;
    setControlText(kFolder, folder);
    if (applyBoxes()) showStatus();
    return true;
  }
  if (id == kSaveName) {
    applyBoxes();
    return true;
  }
  if (id == kSyncNow) {
    if (!applyBoxes()) return true;
    if (folderSet()) {
      setControlText(kStatus, L"Đang đồng bộ…");
      requestTeamRound();
    } else {
      showStatus();
    }
    return true;
  }
  return false;
}

void showTeamReport(std::intptr_t lParam) {
  std::unique_ptr<TeamReport> report = takePayload<TeamReport>(msgTeamReport, lParam);
  if (!report) return;
  if (report->libraryChanged) {
    // A merge changed the library: the list shows it; the editor reloads
    // only when it holds nothing unsaved.
    refreshTemplateList();
    selectCurrentInList();
    if (!templateHasUnsavedEdits()) loadEditor();
    // An account the user just accepted shows on the QR page, unless the
    // page holds edits of its own.
    if (!qrPageHasUnsavedEdits()) loadQrPage();
  }
  lastReport = std::move(*report);
  showStatus();
  askAboutPending(*lastReport);
}

std::u16string teamTipLine() {
  if (!folderSet()) return {};
  return utf8ToUtf16(statusText());
}

void stopTeamCard() { stopTeamSync(); }

}  // namespace quillmar
