/*
 * Runs each UTF-16 unit separately through the one vowel-table letter function its mode selects,
 * so no result depends on neighbouring units.
 */
#include "engine/text_conversion.h"

#include "engine/vowel_table.h"

namespace quillmar {

std::u16string convertText(std::u16string_view text, ConversionMode mode) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    const char32_t cp = unit;  // a lone surrogate is in no table and stays
    char32_t converted = cp;
    switch (mode) {
      case ConversionMode::upper:
        converted = toUpperLetter(cp);
        break;
      case ConversionMode::lower:
        converted = toLowerLetter(cp);
        break;
      case ConversionMode::strip:
        converted = plainLetter(cp);
        break;
    }
    // Narrowing loses nothing, since the letter tables stay below U+10000: strip turns ế (U+1EBF)
    // into e.
    out += static_cast<char16_t>(converted);
  }
  return out;
}

}  // namespace quillmar
