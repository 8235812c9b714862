#include "library/settings_migration.h"

#include <windows.h>

#include "library/text_encoding.h"

namespace quillmar {
namespace {

std::u16string readValue(const std::wstring& section, const wchar_t* key,
                         const std::filesystem::path& file) {
  wchar_t buffer[1024] = {};
  GetPrivateProfileStringW(section.c_str(), key, L"", buffer, 1024, file.c_str());
  return fromWide(buffer);
}

}  // namespace

LegacyReply readLegacyReply(const std::filesystem::path& settingsFile, int n) {
  const std::wstring section = L"Reply" + std::to_wstring(n);
  return {readValue(section, L"Title", settingsFile), readValue(section, L"Trigger", settingsFile)};
}

}  // namespace quillmar
