// Through the library's converter: the engine's code points to UTF-16 and back.
#include "tools/utf8_io.h"

#include "engine/word_change.h"
#include "library/text_encoding.h"

namespace quillmar::cli {
namespace {

// The bytes of a sequence by its first byte; 0 when none starts with it.
std::size_t sequenceLength(unsigned char first) {
  return first < 0x80         ? 1
         : (first >> 5) == 6  ? 2
         : (first >> 4) == 14 ? 3
         : (first >> 3) == 30 ? 4
                              : 0;
}

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  const std::u16string all = utf8ToUtf16(bytes);
  if (!all.empty() || bytes.empty()) {
    appendCodePoints(out, all);
    return out;
  }
  // Not UTF-8 somewhere (the converter refuses the whole text): character by character.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(bytes[i]));
    const std::u16string one = length > 0 && length <= bytes.size() - i
                                   ? utf8ToUtf16(bytes.substr(i, length))
                                   : std::u16string();
    if (one.empty()) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      appendCodePoints(out, one);
      i += length;
    }
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    appendUtf16(units, cp);
  }
  return utf16ToUtf8(units);
}

}  // namespace quillmar::cli
