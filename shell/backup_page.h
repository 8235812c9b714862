// The backup page: export of the whole library to a file of the user's
// choice, and import of such a file, merged or replacing. UI thread only;
// every error is shown in an error box.
#pragma once

namespace quillmar {

// "Xuất file sao lưu…" (command 510).
void exportBackup();
// "Chọn file để nhập…" (command 511).
void importBackup();

}  // namespace quillmar
