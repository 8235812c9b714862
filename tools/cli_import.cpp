// import-preview: what the backup page's import from another tool would take
// from a customer's file, on any machine, without touching a library.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "import/tool_import.h"
#include "library/readable_text.h"
#include "tools/cli_commands.h"

namespace quillmar::cli {
namespace {

// One line per template: line breaks shown as a return sign.
std::string oneLine(std::string_view text) {
  // Only the pair CR LF becomes the sign: "a\r\nb" gives "a⏎b". A lone CR or LF is copied and left
  // to terminalSafeText.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // At the last character substr yields a single byte, so the comparison fails without reading
    // past the end.
    if (text.substr(i, 2) == "\r\n") {
      out += "\u23CE";
      ++i;
    } else {
      out += text[i];
    }
  }
  return terminalSafeText(out);
}

}  // namespace

// Returns 0 when the file was read, 1 when reading it threw and 2 for wrong usage.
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
    // A line reads: position, trigger or "-", the written code in brackets if there is one, title,
    // text, and a mark when a picture is present.
    for (const FoundTemplate& t : found.templates) {
      const SnippetRecord& r = t.record;
      std::cout << "  " << word << ' ' << t.position << ": "
                << (r.trigger.empty() ? "-" : oneLine(r.trigger))
                << (t.writtenCode.empty() ? "" : " (" + oneLine(t.writtenCode) + ")") << " | "
                << oneLine(r.title) << " | " << oneLine(r.text)
                << (r.imageData.empty() ? "" : " | ảnh") << '\n';
    }
    std::cout << "Bỏ qua: " << found.skippedCount() << '\n';
    // Only the listed entries can be shown with a reason. Those counted in skippedUnlisted are
    // summed up in one closing line.
    for (const SkippedEntry& s : found.skipped) {
      std::cout << "  " << word << ' ' << s.position << ": " << oneLine(s.reason) << '\n';
    }
    if (found.skippedUnlisted > 0) {
      std::cout << "  … và " << found.skippedUnlisted << ' ' << word << " khác\n";
    }
    if (found.cursorMarksRemoved > 0) {
      std::cout << "Bỏ dấu con trỏ $|$: " << found.cursorMarksRemoved << " mẫu\n";
    }
    // Skipped entries and a file over the limit are reported but still count as success.
    return 0;
  } catch (const std::exception& e) {
    std::cerr << terminalSafeText(e.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmar::cli
