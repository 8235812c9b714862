// The team library's sync thread: a round at start, when the team folder
// changes (a change notification, and a poll as backup), after each library
// save and when asked; each round's outcome goes to the main window as
// msgTeamReport. Never runs on the UI or the hook thread.
#pragma once

#include <filesystem>
#include <string>

namespace quillmar {

// Starts the thread (UI thread, once the main window exists). `folder` empty:
// the thread waits for one.
void startTeamSync(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                   const std::string& name);
// New settings: the next round uses them, at once.
void configureTeamSync(const std::filesystem::path& folder, const std::string& name);
// A round now; `acceptAccount` takes the account shown as pending last round.
void requestTeamRound(bool acceptAccount = false);
// Asks the thread to end and waits at most about a second: a round stuck on
// an unreachable share is left to end with the process. True when it ended.
bool stopTeamSync();

// This PC's name when the user gave none: the computer's.
std::string computerName();

}  // namespace quillmar
