// The per-user data folder and settings.ini: created and read once at start,
// with the library loaded (or an older version's templates migrated).
#pragma once

#include <exception>
#include <filesystem>

namespace quillmar {

// Start-up, UI thread, before any other thread exists: creates the folder
// "QuillmarRevuzeverarBeta" under the local application-data folder and a
// settings.ini holding only the UTF-16LE byte-order mark if none exists, loads
// it (loadSettings, library/settings.h), then loads library.json or, when it does not
// exist, migrates the older "Reply"+N sections and "reply-"+N+".txt" files into
// the 20 starting snippets. Raises on any failure ("LocalAppData unavailable",
// the file system's error, the library's errors); library.json is never touched.
void initDataFolder();

// The same with `base` in place of the local application-data folder.
void initDataFolderIn(const std::filesystem::path& base);

// The folder computed by initDataFolder (empty before).
const std::filesystem::path& dataFolder();

// The error's UTF-8 text in a message box owned by the main window, caption
// "Quillmar", error icon. Bytes that are not UTF-8 show as \xNN (readableText).
void showErrorBox(const std::exception& error);

// Asks the shell to open the data folder, or the guide "HUONG-DAN.txt" beside
// the executable. The shell's answer is not examined.
void openDataFolder();
void openGuide();

}  // namespace quillmar
