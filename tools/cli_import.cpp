// import-preview: what the backup page's import from another tool would take
// from a customer's file, on any machine, without touching a library.
#include <algorithm>
#include <exception>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "import/tool_import.h"
#include "library/readable_text.h"
#include "tools/cli_commands.h"

namespace quillmar::cli {
namespace {

// A text on one line: line breaks shown as a return sign, the rest made
// terminal-safe in pieces, so a text of hundreds of megabytes is never
// copied whole.
struct OneLine {
  std::string_view text;
};

std::ostream& operator<<(std::ostream& out, OneLine line) {
  constexpr std::size_t kPiece = 1 << 16;
  std::string_view text = line.text;
  std::string piece;  // written out whenever it holds kPiece bytes
  while (!text.empty()) {
    // Plain bytes (a line break is not one) go out as they stand, uncopied:
    // a long text is looked at once.
    if (const std::size_t plain = terminalSafePrefix(text); plain > 0) {
      out << piece;
      piece.clear();
      out.write(text.data(), static_cast<std::streamsize>(plain));
      text.remove_prefix(plain);
      continue;
    }
    if (text.starts_with("\r\n")) {
      piece += "\u23CE";
      text.remove_prefix(2);
      continue;
    }
    // Up to the next line break, at most kPiece bytes; a break is only
    // looked for that far.
    const std::size_t limit =
        std::min({text.substr(0, kPiece + 1).find("\r\n"), text.size(), kPiece});
    std::size_t cut = limit;
    // A character is never cut in two (a run of stray continuation bytes may be).
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    if (cut == 0) cut = limit;
    piece += terminalSafeText(text.substr(0, cut));
    text.remove_prefix(cut);
    if (piece.size() >= kPiece) {
      out << piece;
      piece.clear();
    }
  }
  return out << piece;
}

}  // namespace

int runImportPreview(int argc, char** argv) {
  if (argc != 1) {
    std::cerr << "usage: quillmar-cli import-preview FILE\n";
    return 2;
  }
  try {
    const ToolImport found = readToolFile(argv[0]);
    const std::string_view word = positionWord(found.format);
    if (found.moreThanLibrary) {
      std::cout << "Quá giới hạn: file có hơn " << kMaxSnippets << " mẫu, chỉ " << kMaxSnippets
                << " mẫu đầu được đọc\n";
    }
    std::cout << "Định dạng: " << formatName(found.format) << '\n'
              << "Mẫu: " << found.templates.size() << '\n';
    for (const FoundTemplate& t : found.templates) {
      const SnippetRecord& r = t.record;
      std::cout << "  " << word << ' ' << t.position << ": "
                << (r.trigger.empty() ? OneLine{"-"} : OneLine{r.trigger});
      if (!t.writtenCode.empty()) std::cout << " (" << OneLine{t.writtenCode} << ")";
      std::cout << " | " << OneLine{r.title} << " | " << OneLine{r.text}
                << (t.picture ? " | ảnh" : "") << '\n';
    }
    std::cout << "Bỏ qua: " << found.skippedCount() << '\n';
    for (const SkippedEntry& s : found.skipped) {
      std::cout << "  " << word << ' ' << s.position << ": " << OneLine{s.reason} << '\n';
    }
    if (found.skippedUnlisted > 0) {
      std::cout << "  … và " << found.skippedUnlisted << ' ' << word << " khác\n";
    }
    if (found.cursorMarksRemoved > 0) {
      std::cout << "Bỏ dấu con trỏ $|$: " << found.cursorMarksRemoved << " mẫu\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << terminalSafeText(e.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmar::cli
