// Readable failure output for UTF-32 text.
#pragma once

#include <string>
#include <string_view>

#include "tools/utf8_io.h"

namespace quillmar::test {

inline std::string u8(std::u32string_view s) { return cli::encodeUtf8(s); }

}  // namespace quillmar::test
