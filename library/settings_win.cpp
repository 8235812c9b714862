#include "library/settings.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "library/atomic_replace.h"
#include "library/settings_text.h"
#include "library/text_encoding.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

struct FlagKey {
  const wchar_t* section;
  const wchar_t* key;
  bool Settings::*flag;
};
constexpr FlagKey kFlags[] = {
    {L"Keyboard", L"VNI", &Settings::vni},
    {L"Keyboard", L"Modern", &Settings::modern},
    {L"Keyboard", L"Restore", &Settings::restore},
    {L"Keyboard", L"CodesInEn", &Settings::codesInEn},
    {L"Clipboard", L"Restore", &Settings::restoreClipboard},
    {L"Appearance", L"Dark", &Settings::dark},
    {L"Orders", L"Keep", &Settings::keepOrderList},
    {L"Picker", L"CountUses", &Settings::countUses},
    {L"Appearance", L"ModeIndicator", &Settings::modeIndicator},
    {L"Welcome", L"Shown", &Settings::welcomeShown},
};
constexpr wchar_t kApps[] = L"Apps";

struct TextKey {
  const wchar_t* section;
  const wchar_t* key;
  std::u16string Settings::*text;
};
constexpr TextKey kTexts[] = {
    {L"Team", L"Folder", &Settings::teamFolder},
    {L"Team", L"Name", &Settings::teamName},
};

Settings record;    // in effect
Settings lastRead;  // as the file held it when last read or written
std::filesystem::path settingsFile;

std::optional<std::string> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The file's lines, whatever its editor saved it as; none for a missing file.
std::optional<std::vector<std::u16string>> readLines(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::vector<std::u16string>{};
  const std::optional<std::string> bytes = readBytes(file);
  if (!bytes) return std::nullopt;
  return settingsLines(settingsTextFromBytes(*bytes));
}

Settings settingsOf(const std::vector<std::u16string>& lines) {
  const Settings defaults;
  Settings read;
  for (const FlagKey& f : kFlags) {
    const std::optional<std::u16string> value =
        settingsValue(lines, fromWide(f.section), fromWide(f.key));
    read.*f.flag = value ? *value == u"1" : defaults.*f.flag;
  }
  for (const TextKey& t : kTexts) {
    read.*t.text = settingsValue(lines, fromWide(t.section), fromWide(t.key)).value_or(u"");
  }
  read.apps = settingsSection(lines, fromWide(kApps));
  return read;
}

Settings readSettingsFile(const std::filesystem::path& file) {
  const std::optional<std::vector<std::u16string>> lines = readLines(file);
  return lines ? settingsOf(*lines) : Settings{};
}

// The one writer of settings.ini. The file is read again right before, and
// only the keys and rule lines the program changed since it last read it
// (`since` -> `next`) change: a line written by hand meanwhile stays, and so
// does every other line, in UTF-16 LE with its mark whatever the file was.
// The copy beside it is flushed, read back, and only then moved over the file.
// The file as it then reads: nothing when it could not be written.
std::optional<Settings> writeSettingsFile(const std::filesystem::path& file, const Settings& since,
                                          const Settings& next) {
  if (file.empty()) return std::nullopt;
  std::filesystem::path temp = file;
  temp += L".tmp";
  const auto steps = [&]() -> std::optional<Settings> {
    std::optional<std::vector<std::u16string>> lines = readLines(file);
    if (!lines) return std::nullopt;
    for (const FlagKey& f : kFlags) {
      if (since.*f.flag == next.*f.flag) continue;
      setSettingsValue(*lines, fromWide(f.section), fromWide(f.key), next.*f.flag ? u"1" : u"0");
    }
    for (const TextKey& t : kTexts) {
      if (since.*t.text == next.*t.text) continue;
      setSettingsValue(*lines, fromWide(t.section), fromWide(t.key), next.*t.text);
    }
    if (!changeSettingsSection(*lines, fromWide(kApps), since.apps, next.apps)) {
      return std::nullopt;
    }
    const Settings meant = settingsOf(*lines);
    if (!writeFileDurably(temp, settingsBytesOf(joinedSettingsLines(*lines)))) return std::nullopt;
    const Settings written = readSettingsFile(temp);
    if (!(written == meant) || !replaceFileAtomically(temp, file)) return std::nullopt;
    return written;
  };
  const std::optional<Settings> saved = steps();
  if (!saved) DeleteFileW(temp.c_str());
  return saved;
}

// The flags the hook thread reads, in one place.
void publishSettings(const Settings& settings) {
  hookSettings.exchange(packHookSettings({settings.vni, settings.modern, settings.restore,
                                          settings.codesInEn, settings.restoreClipboard}));
}

}  // namespace

void loadSettings(const std::filesystem::path& file) {
  settingsFile = file;
  record = readSettingsFile(file);
  lastRead = record;
  publishSettings(record);
}

const Settings& currentSettings() { return record; }

bool saveSettings(const Settings& next) {
  const std::optional<Settings> saved = writeSettingsFile(settingsFile, lastRead, next);
  if (!saved) return false;
  // The file as it is now, changes made by hand meanwhile included.
  record = lastRead = *saved;
  publishSettings(record);
  return true;
}

bool changeSettings(const Settings& next) {
  record = next;
  publishSettings(record);
  const std::optional<Settings> saved = writeSettingsFile(settingsFile, lastRead, next);
  if (!saved) return false;
  record = lastRead = *saved;
  publishSettings(record);
  return true;
}

}  // namespace quillmar
