// settings.ini as one record: every option the program keeps there, loaded
// once at start-up and written in one place. The file is a Windows profile
// file; the program writes it in UTF-16LE with a byte-order mark and reads
// what a user's editor may have saved it as (UTF-8 with or without its mark,
// library/settings_text.h). A flag is on exactly when its value is the text
// "1", and the program writes "1" or "0".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmar {

struct Settings {
  bool vni = false;               // "Keyboard"/"VNI": VNI keys, else Telex
  bool modern = true;             // "Keyboard"/"Modern": "hoà", else "hòa"
  bool restore = true;            // "Keyboard"/"Restore": English words restored
  bool codesInEn = false;         // "Keyboard"/"CodesInEn": trigger codes also in English mode
  bool restoreClipboard = false;  // "Clipboard"/"Restore": the earlier text back after a paste
  bool dark = false;              // "Appearance"/"Dark": the dark theme
  bool keepOrderList = true;      // "Orders"/"Keep": pasted order codes listed on this machine
  bool countUses = true;          // "Picker"/"CountUses": pastes counted so the picker ranks by use
  bool modeIndicator =
      true;  // "Appearance"/"ModeIndicator": Vi/En shown briefly on a hotkey switch
  bool welcomeShown = false;  // "Welcome"/"Shown": the first start's tray balloon was shown
  // The rules per application: section "Apps", "key=value" each, in file
  // order, as the profile functions give them (a line without "=" included).
  std::vector<std::u16string> apps;
  std::u16string teamFolder;  // "Team"/"Folder": the shared or synced folder; empty: none
  std::u16string teamName;    // "Team"/"Name": this PC's name there; empty: the computer's
  bool operator==(const Settings&) const = default;
};

// ---- Windows: the record of this run, owned by the UI thread ---------------

// Reads `file` into the record (absent keys take the defaults above) and
// publishes the flags the hook thread reads. Start-up, before other threads.
void loadSettings(const std::filesystem::path& file);

// The record as loaded or last changed. UI thread only.
const Settings& currentSettings();

// Writes `next` over the file as it is now (read again first): only the keys
// and [Apps] lines the program changed since it last read the file change,
// so what a user wrote there by hand meanwhile stays, and so does every other
// line. A copy beside it is read back whole and replaces the file atomically.
// True when written: the file as it then reads (`next` with the hand-made
// changes) becomes the record and is published. False: the file and the
// record are as they were.
bool saveSettings(const Settings& next);

// For options that take effect whether or not they can be written (typing
// options, theme, order list): `next` becomes the record and is published,
// then written as saveSettings does. False when the file could not be written.
bool changeSettings(const Settings& next);

}  // namespace quillmar
