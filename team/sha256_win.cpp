/*
 * Hashes with a BCrypt provider opened for each call; one status carries a failure of either step
 * to a single throw.
 */
#include "team/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

namespace quillmar {

std::string sha256Hex(std::string_view bytes) {
  // BCryptHash takes a 32-bit length: the cast below would turn 4 GiB + 1 into 1.
  if (bytes.size() > 0xFFFFFFFFu) throw std::runtime_error("Khong tinh duoc ma anh");
  unsigned char digest[32];
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (status >= 0) {
    status =
        BCryptHash(algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                   static_cast<ULONG>(bytes.size()), digest, sizeof digest);
    // Closed before status is tested, so a failed hash leaks no handle.
    BCryptCloseAlgorithmProvider(algorithm, 0);
  }
  if (status < 0) throw std::runtime_error("Khong tinh duoc ma anh");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace quillmar
