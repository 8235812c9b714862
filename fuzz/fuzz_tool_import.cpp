// Every format of the import from other tools, on arbitrary bytes: the format
// is recognised from the content, so one target reaches all the parsers. Any
// input gives templates or one of the readers' errors; pictures are never read.
// The same bytes read in small pieces give the same result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "import/formats.h"
#include "import/tool_import.h"

namespace {

// The reading's result, or its error as the user would see it.
struct Outcome {
  std::optional<quillmar::ToolImport> found;
  std::string error;
};

Outcome readIn(std::string_view bytes, std::size_t pieceBytes) {
  try {
    return {quillmar::import_detail::parseInPieces(bytes, pieceBytes, {}, nullptr, {}), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

bool same(const Outcome& a, const Outcome& b) {
  if (a.found.has_value() != b.found.has_value() || a.error != b.error) return false;
  if (!a.found) return true;
  const quillmar::ToolImport& x = *a.found;
  const quillmar::ToolImport& y = *b.found;
  if (x.format != y.format || x.templates.size() != y.templates.size() ||
      x.skippedCount() != y.skippedCount() || x.moreThanLibrary != y.moreThanLibrary) {
    return false;
  }
  for (std::size_t i = 0; i < x.templates.size(); ++i) {
    const quillmar::FoundTemplate& s = x.templates[i];
    const quillmar::FoundTemplate& t = y.templates[i];
    if (s.position != t.position || s.record.trigger != t.record.trigger ||
        s.record.title != t.record.title || s.record.text != t.record.text) {
      return false;
    }
  }
  for (std::size_t i = 0; i < x.skipped.size(); ++i) {
    if (x.skipped[i].position != y.skipped[i].position) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = readIn(bytes, quillmar::import_detail::kPieceBytes);
  // Pieces of 1 to 64 bytes split characters, lines and quoted fields.
  const std::size_t pieceBytes = size == 0 ? 1 : 1 + data[size - 1] % 64;
  if (!same(whole, readIn(bytes, pieceBytes))) __builtin_trap();
  try {
    if (!whole.found) throw std::runtime_error(whole.error);
    const quillmar::ToolImport& found = *whole.found;
    // What the merge relies on: codes in the editor's form, texts within the
    // limit, no more templates than the library holds, a short skipped list.
    if (found.templates.size() > quillmar::kMaxSnippets ||
        found.skipped.size() > quillmar::kListedSkipped) {
      __builtin_trap();
    }
    auto codeChar = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    for (const quillmar::FoundTemplate& t : found.templates) {
      const quillmar::SnippetRecord& r = t.record;
      const bool codeOk =
          r.trigger.empty() ||
          (r.trigger.size() >= 2 && r.trigger.size() <= 64 && r.trigger.front() == ';' &&
           std::all_of(r.trigger.begin() + 1, r.trigger.end(), codeChar));
      const bool hasContent = !r.text.empty() || t.picture;
      if (!codeOk || !hasContent || r.title.empty() || r.text.size() > 1'000'000) __builtin_trap();
    }
    (void)quillmar::importPreviewText(found);
  } catch (const std::exception&) {
    // A refused file: the message is shown, nothing is merged.
  }
  return 0;
}
