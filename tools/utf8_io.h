// UTF-8 <-> UTF-32 for the command-line tool's standard streams.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::cli {

// Malformed bytes become U+FFFD, one per byte.
std::u32string decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

}  // namespace quillmar::cli
