// Base64 text from arbitrary bytes: decoding raises or returns bytes that
// encode and decode back to themselves; any bytes survive encode + decode.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "library/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> raw(data, size);
  if (quillmar::base64Decode(quillmar::base64Encode(raw)) !=
      std::vector<std::uint8_t>(raw.begin(), raw.end())) {
    std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint8_t> decoded;
  try {
    decoded = quillmar::base64Decode(text);
  } catch (const std::exception&) {
    return 0;
  }
  if (decoded.size() > text.size() / 4 * 3) std::abort();
  if (quillmar::base64Decode(quillmar::base64Encode(decoded)) != decoded) std::abort();
  return 0;
}
