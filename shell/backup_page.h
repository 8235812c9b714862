// The backup page: export of the whole library to a file of the user's
// choice, and import of such a file, merged or replacing. UI thread only;
// every error is shown in an error box.
#pragma once

#include <functional>
#include <string_view>

namespace quillmar {

// Reading a large file and re-encoding its photos take seconds each, so
// they run on a worker thread while the UI thread keeps answering the system
// (the window is never reported as hanging). After a moment a small window
// titled `title` says what is being done, the pictures counted, with "Hủy",
// which asks the work to stop (it raises ImportCancelled at its next check).
// The main window is disabled meanwhile and paste and picker requests are
// dropped, as during a form dialog; the tray keeps working. Returns when
// `work` ended, rethrowing its error; a quit request that arrives meanwhile
// also asks the work to stop and is passed on afterwards.
void runWithProgress(const std::function<void()>& work, std::wstring_view title = L"Quillmar");

// "Xuất file sao lưu…" (command 510).
void exportBackup();
// "Chọn file để nhập…" (command 511).
void importBackup();
// "Nhập từ công cụ khác…" (command 512): another typing tool's or text
// expander's abbreviations, shown first and merged as a backup's "Có".
void importFromOtherTool();

}  // namespace quillmar
