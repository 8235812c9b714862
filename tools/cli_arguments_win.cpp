/*
 * Reads the process's command line again as UTF-16 and turns its last argc arguments into UTF-8,
 * so letters outside the ANSI code page survive; pathFromUtf8 takes such a text back to UTF-16 for
 * a wide path.
 */
#include "tools/cli_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "library/text_encoding.h"

namespace quillmar::cli {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (wide == nullptr || count < argc) {
    // Not the command line this program was given: the ANSI texts it is.
    if (wide) LocalFree(wide);
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
  }
  // Counted from the end to pass over what precedes argv: with count 5 and argc 3, wide[2] to
  // wide[4].
  for (int i = count - argc; i < count; ++i) {
    const std::wstring_view w(wide[i]);
    out.push_back(utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  LocalFree(wide);
  return out;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
  const std::u16string w = utf8ToUtf16(text);
  return std::filesystem::path(std::wstring(w.begin(), w.end()));
}

}  // namespace quillmar::cli
