// The "Thư viện nhóm" card on the backup page: the team folder, this PC's
// name, "Đồng bộ ngay", the status and the PCs; and the question about a
// transfer account that arrived from the folder. UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace quillmar {

// The card's controls on `page`, in the lower half of the page.
void buildTeamCard(int page);
// Starts the sync thread with the settings (once every page is built).
void startTeamCard();
// True when `id` is one of the card's commands (then handled).
bool teamCardCommand(int id, int code);
// msgTeamReport's lParam: the report shown, the account asked about.
void showTeamReport(std::intptr_t lParam);
// The line the tray tip adds; empty without a team folder.
std::u16string teamTipLine();
// Before the library's last save at exit.
void stopTeamCard();

// Ids 513-519, beside the backup page's own.
inline constexpr int kTeamCommands[] = {513, 515, 517};

}  // namespace quillmar
