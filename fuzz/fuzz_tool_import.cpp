// Every format of the import from other tools, on arbitrary bytes: the format
// is recognised from the content, so one target reaches all the parsers. Any
// input gives templates or one of the readers' errors; pictures are never read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "import/tool_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const quillmar::ToolImport found =
        quillmar::parseToolFile({reinterpret_cast<const char*>(data), size});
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
