// clang-format off
#include <windows.h>  // first: the shell headers build on it
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include "library/data_folder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/owners_win.h"
#include "library/library_file.h"
#include "library/readable_text.h"
#include "library/settings.h"
#include "library/settings_migration.h"
#include "library/snippet_id.h"
#include "library/template_model.h"
#include "library/text_encoding.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

std::filesystem::path folder;
std::filesystem::path settingsPath;

std::filesystem::path localAppData() {
  CoTaskMem<wchar_t> path;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, path.put());
  std::filesystem::path out;
  if (SUCCEEDED(result) && path.get()) out = path.get();
  if (out.empty()) throw std::runtime_error("LocalAppData unavailable");
  return out;
}

// The older version kept titles and triggers in settings.ini and each text in
// reply-N.txt; its data is read, never changed. It knew no length limits: what
// the library file cannot hold is cut, so that the first save can be read back.
void migrateLegacyTemplates() {
  resetLiveLibrary();
  SnippetList snippets(kBlankSnippetsAtStart);
  for (size_t e = 0; e < snippets.size(); ++e) {
    Snippet& snippet = snippets[e];
    const int n = static_cast<int>(e) + 1;
    snippet.id = newSnippetId();
    snippet.hotkeySlot = n <= 9 ? n : 0;
    if (n <= kLegacyReplyCount) {
      LegacyReply reply = readLegacyReply(settingsPath, n);
      snippet.title = std::move(reply.title);
      snippet.trigger = std::move(reply.trigger);
    }
    std::ifstream file(folder / (L"reply-" + std::to_wstring(n) + L".txt"), std::ios::binary);
    if (file) {
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      snippet.text = utf8ToUtf16(bytes);
    }
    fitToFileLimits(snippet);
  }
  setLiveSnippets(std::move(snippets));
}

}  // namespace

void initDataFolder() { initDataFolderIn(localAppData()); }

void initDataFolderIn(const std::filesystem::path& base) {
  folder = base / L"QuillmarRevuzeverarBeta";
  std::filesystem::create_directories(folder);

  settingsPath = folder / L"settings.ini";
  if (!std::filesystem::exists(settingsPath)) {
    // The byte-order mark makes the profile functions keep the file in UTF-16.
    std::ofstream(settingsPath, std::ios::binary).write("\xFF\xFE", 2);
  }
  loadSettings(settingsPath);

  const std::filesystem::path library = folder / L"library.json";
  setLibraryFilePath(library);
  if (std::filesystem::exists(library)) {
    loadLibrary();
  } else {
    migrateLegacyTemplates();
  }
}

const std::filesystem::path& dataFolder() { return folder; }

void showErrorBox(const std::exception& error) {
  // The JSON library copies offending bytes into its messages; shown as \xFF.
  const std::u16string text = utf8ToUtf16(readableText(error.what()));
  MessageBoxW(mainWindow.load(), wideChars(text), L"Quillmar", MB_OK | MB_ICONERROR);
}

void openDataFolder() {
  ShellExecuteW(mainWindow.load(), L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void openGuide() {
  std::wstring exe(32768, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  const std::filesystem::path guide = std::filesystem::path(exe).parent_path() / L"HUONG-DAN.txt";
  ShellExecuteW(mainWindow.load(), L"open", guide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quillmar
