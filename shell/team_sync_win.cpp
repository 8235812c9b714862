#include "shell/team_sync.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>

#include "library/library_file.h"
#include "library/text_encoding.h"
#include "shell/team_card.h"
#include "state/shared_state.h"
#include "team/team_round.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// The folder watch catches most changes; the poll finds a folder the sync
// client created later, or changes a share does not notify.
constexpr DWORD kPollMs = 3 * 60 * 1000;
constexpr DWORD kMissingFolderPollMs = 30 * 1000;
// A sync client writes a file in several steps: let it finish first.
constexpr DWORD kSettleMs = 500;
constexpr DWORD kStopWaitMs = 1000;

struct Config {
  fs::path dataDir, folder;
  std::string name;
  std::uint64_t version = 0;
};

std::mutex configMutex;
Config config;
HANDLE stopEvent = nullptr;
HANDLE wakeEvent = nullptr;
HANDLE thread = nullptr;
std::atomic<bool> acceptNext{false};

void wakeOnSave() {
  if (HANDLE wake = wakeEvent) SetEvent(wake);
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void post(std::unique_ptr<TeamReport> report) {
  if (HWND main = mainWindow.load()) postPayload(main, 0, msgTeamReport, report);
}

void runOne(const Config& c) {
  auto report = std::make_unique<TeamReport>();
  try {
    team::RoundOptions options;
    options.folder = c.folder;
    options.dataDir = c.dataDir;
    options.deviceName = c.name;
    options.nowMs = nowMs();
    options.acceptAccount = acceptNext.exchange(false);
    const team::RoundResult result = team::runRound(options, team::liveLibraryAccess());
    SYSTEMTIME local{};
    GetLocalTime(&local);
    report->ok = true;
    report->status = team::summaryLine(result, local.wHour, local.wMinute);
    report->peers = result.peers;
    report->account = result.account;
    report->pendingAccount = result.pendingAccount;
    report->libraryChanged = result.libraryChanged;
  } catch (const std::exception& error) {
    report->status = teamErrorStatus(error.what());
  }
  post(std::move(report));
}

// The change notification on the team folder.
struct FolderWatch {
  HANDLE change = INVALID_HANDLE_VALUE;
  fs::path watched;
};

void dropWatch(FolderWatch& w) {
  if (w.change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(w.change);
  w.change = INVALID_HANDLE_VALUE;
  w.watched.clear();
}

// Watches `folder`, the one now configured (none: empty).
void followFolder(FolderWatch& w, const fs::path& folder) {
  if (folder != w.watched) dropWatch(w);
  if (folder.empty() || w.change != INVALID_HANDLE_VALUE) return;
  w.change = FindFirstChangeNotificationW(
      folder.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
  if (w.change != INVALID_HANDLE_VALUE) w.watched = folder;
}

// Until the next round is due: a change in the folder (given time to
// settle), a saved setting or the poll. False: the thread is asked to stop.
bool waitForNextRound(FolderWatch& w) {
  HANDLE handles[3] = {stopEvent, wakeEvent, w.change};
  const bool watching = w.change != INVALID_HANDLE_VALUE;
  const DWORD waited = WaitForMultipleObjects(watching ? 3 : 2, handles, FALSE,
                                              watching ? kPollMs : kMissingFolderPollMs);
  if (waited == WAIT_OBJECT_0) return false;
  if (waited == WAIT_OBJECT_0 + 2) {
    if (!FindNextChangeNotification(w.change)) dropWatch(w);
    if (WaitForSingleObject(stopEvent, kSettleMs) == WAIT_OBJECT_0) return false;
  }
  if (waited == WAIT_FAILED) {
    // A watch handle gone bad: drop it and poll.
    dropWatch(w);
    if (WaitForSingleObject(stopEvent, kMissingFolderPollMs) == WAIT_OBJECT_0) return false;
  }
  return true;
}

DWORD WINAPI syncThread(void*) noexcept {
  FolderWatch watch;
  std::uint64_t roundVersion = ~std::uint64_t{0};
  bool due = true;
  for (;;) {
    Config c;
    {
      const std::lock_guard lock(configMutex);
      c = config;
    }
    followFolder(watch, c.folder);
    if (c.version != roundVersion) due = true;
    if (due && !c.folder.empty()) {
      try {
        runOne(c);
      } catch (...) {
        // Out of memory making the report: the next round tries again.
      }
      roundVersion = c.version;
    }
    if (!waitForNextRound(watch)) break;
    due = true;
  }
  dropWatch(watch);
  return 0;
}

}  // namespace

void startTeamSync(const fs::path& dataDir, const fs::path& folder, const std::string& name) {
  if (thread) return;
  {
    const std::lock_guard lock(configMutex);
    config.dataDir = dataDir;
    config.folder = folder;
    config.name = name;
    ++config.version;
  }
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!stopEvent || !wakeEvent) return;
  setLibrarySavedHook(wakeOnSave);
  thread = CreateThread(nullptr, 0, syncThread, nullptr, 0, nullptr);
}

void configureTeamSync(const fs::path& folder, const std::string& name) {
  {
    const std::lock_guard lock(configMutex);
    if (config.folder == folder && config.name == name) return;
    config.folder = folder;
    config.name = name;
    ++config.version;
  }
  if (wakeEvent) SetEvent(wakeEvent);
}

void requestTeamRound(bool acceptAccount) {
  if (acceptAccount) acceptNext.store(true);
  if (wakeEvent) SetEvent(wakeEvent);
}

bool stopTeamSync() {
  setLibrarySavedHook(nullptr);
  if (!thread) return true;
  SetEvent(stopEvent);
  const bool ended = WaitForSingleObject(thread, kStopWaitMs) == WAIT_OBJECT_0;
  if (ended) {
    CloseHandle(thread);
    thread = nullptr;
  }
  return ended;
}

std::string computerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return utf16ToUtf8(fromWide(std::wstring_view(name, size)));
}

}  // namespace quillmar
