// settings.ini as text, platform-free: its bytes in any encoding a user's
// editor leaves (UTF-16 with a mark, UTF-8 with or without one), its lines,
// and the changes a save makes to them, so that every line the program did
// not change stays as it was written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// UTF-16 LE or BE by their mark, UTF-8 with or without its mark; other bytes
// (an ANSI file) one character each, as Latin-1.
std::u16string settingsTextFromBytes(std::string_view bytes);

// UTF-16 LE with its mark, as the program writes settings.ini.
std::string settingsBytesOf(std::u16string_view text);

// Lines without their breaks (CR LF, LF or CR); joined again with CR LF.
std::vector<std::u16string> settingsLines(std::u16string_view text);
std::u16string joinedSettingsLines(const std::vector<std::u16string>& lines);

// As the profile functions read them: section and key names without letter
// case or the spaces around them, the first section of a name and the first
// key in it; a value without the spaces and the pair of quotes around it.
std::optional<std::u16string> settingsValue(const std::vector<std::u16string>& lines,
                                            std::u16string_view section, std::u16string_view key);

// A section's lines, blank ones left out, as "key=value" without the spaces
// around either (a line without "=" trimmed).
std::vector<std::u16string> settingsSection(const std::vector<std::u16string>& lines,
                                            std::u16string_view section);

// Gives `key` in `section` the value: its first line rewritten, else a line
// added after the section's last line, else the section added at the end.
void setSettingsValue(std::vector<std::u16string>& lines, std::u16string_view section,
                      std::u16string_view key, std::u16string_view value);

// A line a section can hold: "key=value" with a key, no line break, not
// starting with "[".
bool isStorableSettingsLine(std::u16string_view line);

// The program's own change of a section, from the lines it last read
// (`before`) to the lines it wants (`after`), made over the section as the
// file holds it now: a line it removed goes, a line whose value it changed
// is rewritten in its place, a line it added goes after the section's last
// line; every other line (one added by hand meanwhile) stays. False, with
// `lines` unchanged, when a line to add cannot be stored.
bool changeSettingsSection(std::vector<std::u16string>& lines, std::u16string_view section,
                           const std::vector<std::u16string>& before,
                           const std::vector<std::u16string>& after);

}  // namespace quillmar
