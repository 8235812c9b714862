// Decisions of the "Thư viện nhóm" card: what its status and PC list say, and
// whether a transfer account that arrived from the team folder is asked about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/template_model.h"
#include "team/team_round.h"

namespace quillmar {

// What the sync thread hands to the window after a round (or a failed one).
struct TeamReport {
  bool ok = false;
  std::string status;  // the round's summary line, or the error line
  std::vector<team::Peer> peers;
  QrProfile account;                        // in use on this PC
  std::optional<QrProfile> pendingAccount;  // waiting for this PC's answer
  bool libraryChanged = false;
};

// The status shown on the card and in the tray tip: "Chưa chọn thư mục nhóm"
// without a folder, "Đang đồng bộ…" before the first round ends, else the
// last report's line.
std::string teamStatusText(bool folderSet, const std::optional<TeamReport>& last);

// The status after a round that failed with `what` (the core's or the
// library's message).
std::string teamErrorStatus(const std::string& what);

// Offsets are the local time's: "hôm nay 10:42", "hôm qua 18:05",
// "28/12 09:00"; "chưa thấy" for a PC without a time.
std::string lastSeenText(std::int64_t seenLocalMs, std::int64_t nowLocalMs);

// One line per PC: "Máy quầy 1 (máy này) · hôm nay 10:42".
std::vector<std::string> peerLines(const std::vector<team::Peer>& peers,
                                   const std::string& thisName, std::int64_t nowLocalMs,
                                   std::int64_t localOffsetMs);

// Ask about the pending account when there is one, it differs from the one
// in use, and the user did not already keep the old one against this very
// account.
bool askAboutAccount(const std::optional<QrProfile>& pending, const QrProfile& current,
                     const std::optional<QrProfile>& kept);

// The question: old and new account side by side, bank, number and name.
std::string accountQuestionText(const QrProfile& current, const QrProfile& pending);

inline constexpr const char* kAccountQuestionTitle = "Tài khoản nhận tiền mới từ thư viện nhóm";
inline constexpr const char* kUseNewAccount = "Dùng tài khoản mới";
inline constexpr const char* kKeepOldAccount = "Giữ tài khoản cũ";

}  // namespace quillmar
