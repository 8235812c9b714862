// The text tool's conversions (page and command line): upper case, lower
// case, diacritics removed.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// In the order of the text tool page's buttons.
enum class ConversionMode { upper = 0, lower = 1, strip = 2 };

// One UTF-16 unit in, one out, through the engine's letter tables: only ASCII
// letters, đ/Đ and the precomposed Vietnamese vowels change; everything else
// (ß, ç, combining marks, surrogates) is copied.
std::u16string convertText(std::u16string_view text, ConversionMode mode);

}  // namespace quillmar
