// SHA-256 of a byte range, from the system's crypto library (BCrypt on
// Windows, OpenSSL's libcrypto elsewhere).
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// 64 lower-case hexadecimal digits. Raises "Khong tinh duoc ma anh" when the
// system refuses.
std::string sha256Hex(std::string_view bytes);

}  // namespace quillmar
