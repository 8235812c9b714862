// Base64 with the standard alphabet and "=" padding, no line breaks: the form
// of pictures inside library and backup files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

inline constexpr std::size_t kMaxBase64Chars = 34'000'000;
inline constexpr std::size_t kMaxPictureBytes = 25'000'000;

std::string base64Encode(std::span<const std::uint8_t> bytes);

// Raises "Anh base64 khong hop le" for a length that is not a multiple of 4 or
// above kMaxBase64Chars, a character outside the alphabet, or a character after
// padding; "Anh qua lon" above kMaxPictureBytes decoded. Left-over bits and the
// number of "=" are not checked.
std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace quillmar
