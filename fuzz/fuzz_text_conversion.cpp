// The conversions to composed Unicode on arbitrary UTF-16 units: never longer
// than the input, already composed afterwards, ASCII kept by every source but
// VIQR, and the detection and the text tool's modes on top of them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/text_conversion.h"

using quillmar::SourceEncoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  bool ascii = true;
  for (const char16_t u : units) ascii = ascii && u < 0x80;

  const std::u16string composed = quillmar::composeVietnamese(units);
  if (composed.size() > units.size()) std::abort();
  if (quillmar::composeVietnamese(composed) != composed) std::abort();
  for (const SourceEncoding e : {SourceEncoding::unicode, SourceEncoding::tcvn3,
                                 SourceEncoding::vni, SourceEncoding::viqr}) {
    const std::u16string out = quillmar::convertToUnicode(units, e);
    if (out.size() > units.size()) std::abort();
    if (quillmar::composeVietnamese(out) != out) std::abort();
    if (ascii && e != SourceEncoding::viqr && out != units) std::abort();
  }
  const auto found = quillmar::convertToUnicodeFrom(units, SourceEncoding::automatic);
  if (found.from == SourceEncoding::automatic) std::abort();
  for (const auto mode : {quillmar::ConversionMode::upper, quillmar::ConversionMode::lower,
                          quillmar::ConversionMode::strip, quillmar::ConversionMode::keep}) {
    if (quillmar::convertText(units, mode).size() != composed.size()) std::abort();
  }
  return 0;
}
