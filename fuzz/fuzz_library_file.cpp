// Library and backup files from arbitrary bytes: the reader raises or returns
// a document, never crashes; the trimmed tree of the file reader gives the
// same document or the same message as the whole tree; whatever is accepted
// passes the writer's checks, is written and read back to the same document.
// The UTF-8 converter round-trips whatever it accepts.
// Seeds: tests/data/library; dictionary: fuzz/library_file.dict.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "library/library_file.h"
#include "library/text_encoding.h"

namespace {

using nlohmann::json;

// The document, or the message of the error raised while reading it.
struct Outcome {
  quillmar::LibraryDocument document;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

template <typename F>
Outcome outcomeOf(F&& read) {
  Outcome out;
  try {
    out.document = quillmar::parseLibraryDocument(read());
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::u16string text = quillmar::utf8ToUtf16(bytes);
  if (!text.empty() && quillmar::utf16ToUtf8(text) != bytes) std::abort();

  const Outcome whole = outcomeOf([&] { return json::parse(bytes, nullptr, true, false); });
  const Outcome trimmed = outcomeOf([&] { return quillmar::parseLibraryText(bytes); });
  if (!(whole == trimmed)) std::abort();
  if (!whole.error.empty()) return 0;

  quillmar::checkDocumentForWriting(whole.document);  // raises: the writer would refuse it
  const std::string written =
      quillmar::buildLibraryJson(whole.document).dump(2, ' ', false, json::error_handler_t::strict);
  if (quillmar::parseLibraryDocument(quillmar::parseLibraryText(written)) != whole.document) {
    std::abort();
  }
  return 0;
}
