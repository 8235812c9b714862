// UTF-8 <-> code points for the command-line tool's standard streams.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::cli {

// Each byte that starts no valid UTF-8 sequence becomes U+FFFD, and the
// reading goes on with the next byte.
std::u32string decodeUtf8(std::string_view bytes);
// A surrogate or a value above U+10FFFF becomes U+FFFD.
std::string encodeUtf8(std::u32string_view text);

}  // namespace quillmar::cli
