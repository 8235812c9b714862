// One sync round between this PC's library and the team folder: publish what
// changed here since the last round, read the folder, merge, and write the
// result into the library. The CLI and the program's sync thread run the same
// round; only how the library is read and written differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/template_model.h"
#include "team/team_ops.h"

namespace quillmar::team {

// The library as the round sees it. store writes `next` if the library still
// holds `loaded`; false when it changed meanwhile (the round's merge is then
// dropped and made again next round). Both raise the library's own errors.
struct LibraryAccess {
  std::function<LibraryDocument()> load;
  std::function<bool(const LibraryDocument& loaded, const LibraryDocument& next)> store;
};

// library.json of a data folder, written atomically and read back.
LibraryAccess libraryFileAccess(const std::filesystem::path& libraryJson);

// The program's live library: a snapshot under libraryMutex, and a store that
// saves and makes the result live in one locked step only while the live
// library is still that snapshot (an edit saved meanwhile wins; the merge is
// made again next round). One round at a time per access.
LibraryAccess liveLibraryAccess();

struct RoundOptions {
  std::filesystem::path folder;   // the team folder
  std::filesystem::path dataDir;  // holds "team-sync.json", this PC's sync state
  std::string deviceName;         // empty: keep the stored name
  std::int64_t nowMs = 0;         // milliseconds since 1970 the round believes it is
  bool acceptAccount = false;     // take the account shown as pending last round
};

struct Peer {
  std::string device;
  std::string name;
  std::int64_t lastSeenMs = 0;  // time in its newest file
};

struct RoundResult {
  std::size_t devices = 1;       // PCs with files in the folder, this one included
  std::size_t copies = 0;        // "bản khác" copies in the library
  std::size_t published = 0;     // changes this round wrote
  std::size_t skippedFiles = 0;  // unreadable, partial or over a budget; retried later
  bool libraryChanged = false;
  bool readFolder = false;                  // false: nothing new, the folder was not read
  std::vector<Peer> peers;                  // by name
  QrProfile account;                        // the account this PC uses
  std::optional<QrProfile> pendingAccount;  // arrived, waiting for this PC's confirmation
  std::string deviceName;
};

inline constexpr const char* kSyncStateFile = "team-sync.json";

// Raises "Khong doc duoc thu muc nhom" when the folder cannot be listed, and
// the library's errors; the library is then as it was.
RoundResult runRound(const RoundOptions& options, const LibraryAccess& library);

// "Đồng bộ 10:42 · 3 máy · 1 bản khác" (the copies only when there are any).
std::string summaryLine(const RoundResult& result, int hour, int minute);

}  // namespace quillmar::team
