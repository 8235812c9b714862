// The backup page: export of the whole library to a file of the user's
// choice, and import of such a file, merged or replacing. UI thread only;
// every error is shown in an error box.
#pragma once

#include <functional>

namespace quillmar {

// Reading a large backup and re-encoding its photos take seconds each, so
// they run on a worker thread while the UI thread keeps answering the system
// (the window is never reported as hanging) and counts the pictures in the
// status line. The user's input is held back and the wait cursor kept through
// mouse capture; paste and picker requests are dropped meanwhile, as during a
// form dialog. Returns when `work` ended, rethrowing its error; a quit
// request that arrives meanwhile is passed on afterwards.
void runWithProgress(const std::function<void()>& work);

// "Xuất file sao lưu…" (command 510).
void exportBackup();
// "Chọn file để nhập…" (command 511).
void importBackup();
// "Nhập từ công cụ khác…" (command 512): another typing tool's or text
// expander's abbreviations, shown first and merged as a backup's "Có".
void importFromOtherTool();

}  // namespace quillmar
