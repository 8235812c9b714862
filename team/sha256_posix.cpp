/*
 * Hashes the range in one libcrypto call and spells the digest in hex.
 */
#include "team/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace quillmar {

std::string sha256Hex(std::string_view bytes) {
  // Room for the largest digest libcrypto makes; length tells how much was written.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
      length != 32) {
    throw std::runtime_error("Khong tinh duoc ma anh");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: byte 0xA7 gives 'a', then '7'.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace quillmar
