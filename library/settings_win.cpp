#include "library/settings.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "library/atomic_replace.h"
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
    {L"Appearance", L"ModeIndicator", &Settings::modeIndicator},
    {L"Welcome", L"Shown", &Settings::welcomeShown},
};
constexpr wchar_t kApps[] = L"Apps";

Settings record;
std::filesystem::path settingsFile;

std::vector<std::u16string> readSection(const wchar_t* section, const std::filesystem::path& file) {
  // The section comes back as "key=value" strings, each ended by a zero, and
  // one more zero at the end; a cut section returns size - 2.
  std::vector<wchar_t> buffer(4096);
  DWORD got = 0;
  while ((got = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()),
                                          file.c_str())) == buffer.size() - 2 &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::u16string> lines;
  for (const wchar_t* line = buffer.data(); line < buffer.data() + got && *line;) {
    const std::wstring_view text(line);
    lines.push_back(fromWide(text));
    line += text.size() + 1;
  }
  return lines;
}

Settings readSettingsFile(const std::filesystem::path& file) {
  const Settings defaults;
  Settings read;
  for (const FlagKey& f : kFlags) {
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(f.section, f.key, defaults.*f.flag ? L"1" : L"0", value, 1024,
                             file.c_str());
    read.*f.flag = std::wstring_view(value) == L"1";
  }
  read.apps = readSection(kApps, file);
  return read;
}

// The profile functions match keys without letter case, as this does.
bool sameKey(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring_view keyOf(std::wstring_view line) { return line.substr(0, line.find(L'=')); }

std::size_t linesOfKey(const std::vector<std::wstring>& lines, std::wstring_view key) {
  std::size_t n = 0;
  for (const std::wstring& line : lines) n += sameKey(keyOf(line), key);
  return n;
}

bool firstOfKey(const std::vector<std::wstring>& lines, std::size_t at) {
  for (std::size_t i = 0; i < at; ++i)
    if (sameKey(keyOf(lines[i]), keyOf(lines[at]))) return false;
  return true;
}

std::vector<std::wstring> wideLines(const std::vector<std::u16string>& lines) {
  std::vector<std::wstring> out;
  for (const std::u16string& line : lines) out.emplace_back(wideChars(line), line.size());
  return out;
}

// The profile functions change a section one key at a time, as the rules page
// changes its lines: a key with fewer lines wanted loses its first lines, then
// the first line of each wanted key is written, in place or added at the end.
// Lines without "=" cannot be written; they are kept where they are.
bool writeApps(const std::filesystem::path& file, const std::vector<std::u16string>& now,
               const std::vector<std::u16string>& wanted) {
  if (now == wanted) return true;
  const std::vector<std::wstring> have = wideLines(now), want = wideLines(wanted);
  for (std::size_t i = 0; i < have.size(); ++i) {
    if (!firstOfKey(have, i)) continue;
    const std::wstring key(keyOf(have[i]));
    for (std::size_t n = linesOfKey(have, key); n > linesOfKey(want, key); --n)
      if (!WritePrivateProfileStringW(kApps, key.c_str(), nullptr, file.c_str())) return false;
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::wstring_view line = want[i];
    const std::wstring key(keyOf(line));
    if (key.size() == line.size() || !firstOfKey(want, i)) continue;
    const std::wstring value(line.substr(key.size() + 1));
    if (!WritePrivateProfileStringW(kApps, key.c_str(), value.c_str(), file.c_str())) return false;
  }
  return true;
}

// Every key whose value the file does not already read as, so that a file
// without a key keeps reading as its default.
bool writeKeys(const std::filesystem::path& file, const Settings& next) {
  const Settings now = readSettingsFile(file);
  for (const FlagKey& f : kFlags) {
    if (now.*f.flag == next.*f.flag) continue;
    if (!WritePrivateProfileStringW(f.section, f.key, next.*f.flag ? L"1" : L"0", file.c_str()))
      return false;
  }
  return writeApps(file, now.apps, next.apps);
}

std::optional<std::string> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The one writer of settings.ini. The profile functions work on a copy
// beside it and do not flush what they write, so the bytes they leave are
// written again through one handle and flushed, read back whole, and only
// then moved over the file.
bool writeSettingsFile(const std::filesystem::path& file, const Settings& next) {
  if (file.empty()) return false;
  std::filesystem::path temp = file;
  temp += L".tmp";
  const auto steps = [&] {
    std::error_code error;
    std::optional<std::string> bytes =
        std::filesystem::exists(file, error) ? readBytes(file) : std::string("\xFF\xFE", 2);
    if (!bytes || !writeFileDurably(temp, *bytes) || !writeKeys(temp, next)) return false;
    bytes = readBytes(temp);
    if (!bytes || !writeFileDurably(temp, *bytes)) return false;
    return readSettingsFile(temp) == next && replaceFileAtomically(temp, file);
  };
  const bool saved = steps();
  if (!saved) DeleteFileW(temp.c_str());
  return saved;
}

// The flags the hook thread reads, in one place.
void publishSettings(const Settings& settings) {
  optionVni.exchange(settings.vni);
  optionModern.exchange(settings.modern);
  optionRestore.exchange(settings.restore);
  optionCodesInEn.exchange(settings.codesInEn);
  optionRestoreClipboard.exchange(settings.restoreClipboard);
}

}  // namespace

void loadSettings(const std::filesystem::path& file) {
  settingsFile = file;
  record = readSettingsFile(file);
  publishSettings(record);
}

const Settings& currentSettings() { return record; }

bool saveSettings(const Settings& next) {
  if (!writeSettingsFile(settingsFile, next)) return false;
  record = next;
  publishSettings(record);
  return true;
}

bool changeSettings(const Settings& next) {
  record = next;
  publishSettings(record);
  return writeSettingsFile(settingsFile, next);
}

}  // namespace quillmar
