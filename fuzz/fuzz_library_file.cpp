// Library and backup files from arbitrary bytes: the reader raises or returns
// a document, never crashes; whatever it accepts is written and read back to
// the same document. The UTF-8 converter round-trips whatever it accepts.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "library/library_file.h"
#include "library/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nlohmann::json;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::u16string text = quillmar::utf8ToUtf16(bytes);
  if (!text.empty() && quillmar::utf16ToUtf8(text) != bytes) std::abort();

  const json value = json::parse(bytes, nullptr, false, false);
  if (value.is_discarded()) return 0;
  quillmar::LibraryDocument document;
  try {
    document = quillmar::parseLibraryDocument(value);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string written =
      quillmar::buildLibraryJson(document).dump(2, ' ', false, json::error_handler_t::strict);
  if (quillmar::parseLibraryDocument(json::parse(written)) != document) std::abort();
  return 0;
}
