// The per-user data folder and settings.ini: created and read once at start,
// with the library loaded (or an older version's templates migrated).
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Start-up, UI thread, before any other thread exists: creates the folder
// "QuillmarRevuzeverarBeta" under the local application-data folder and a
// settings.ini holding only the UTF-16LE byte-order mark if none exists, reads
// the three "Keyboard" options, then loads library.json or, when it does not
// exist, migrates the older "Reply"+N sections and "reply-"+N+".txt" files into
// the 20 starting snippets. Raises on any failure ("LocalAppData unavailable",
// the file system's error, the library's errors); library.json is never touched.
void initDataFolder();

// The same with `base` in place of the local application-data folder.
void initDataFolderIn(const std::filesystem::path& base);

// The folder computed by initDataFolder (empty before).
const std::filesystem::path& dataFolder();

// "VNI", "Modern" and "Restore" of section "Keyboard" from the current flags.
void writeKeyboardSettings();

// "Keyboard"/"CodesInEn": trigger codes also in English mode (read at start-up).
void writeCodesInEn();

// The lines of section "Apps" (rules per application), "key=value" each, in
// file order, as the profile functions give them.
std::vector<std::u16string> readAppsLines();
// Writes one "Apps" line, or removes the line of `key` (letter case ignored).
void writeAppsEntry(std::u16string_view key, std::u16string_view value);
void removeAppsEntry(std::u16string_view key);

// "Appearance"/"Dark": the theme, read before the main window is made.
bool readDarkTheme();
void writeDarkTheme(bool dark);

// "Orders"/"Keep": whether pasted order codes are listed on this machine
// (on unless turned off).
bool readKeepOrderList();
void writeKeepOrderList(bool keep);

// The error's UTF-8 text in a message box owned by the main window, caption
// "Quillmar", error icon. Bytes that are not UTF-8 show as \xNN (readableText).
void showErrorBox(const std::exception& error);

// Asks the shell to open the data folder, or the guide "HUONG-DAN.txt" beside
// the executable. The shell's answer is not examined.
void openDataFolder();
void openGuide();

}  // namespace quillmar
