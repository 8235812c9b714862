/*
 * Copies text while replacing what a message box or terminal could not show properly by visible
 * escapes. Both public functions run the same loop, which measures one UTF-8 sequence at a time
 * and either copies it whole or escapes it.
 */
#include "library/readable_text.h"

#include <cstdint>

namespace quillmar {
namespace {

// Length of the valid UTF-8 sequence starting at `i`, 0 when there is none
// (stray continuation, overlong form, surrogate, above U+10FFFF, cut short).
std::size_t validSequence(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // The second byte decides the special cases: after E0 a value below A0 is overlong, and after
    // ED one above 9F is a surrogate. F0 and F4 below are limited likewise.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the following bytes are read, as the text may end inside a sequence.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

void appendHex(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

std::string convert(std::string_view bytes, bool forTerminal) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = validSequence(bytes, i);
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (n == 0) {
      appendHex(out, "\\x", b);
      // Only one byte is skipped, so the next gets its own chance: C3 41 becomes "\xC3A".
      ++i;
      continue;
    }
    if (forTerminal) {
      if (b < 0x20 || b == 0x7F) {
        appendHex(out, "\\x", b);
        ++i;
        continue;
      }
      // Doubling keeps a backslash already in the text distinct from the escapes written here.
      if (b == '\\') {
        out += "\\\\";
        ++i;
        continue;
      }
      if (b == 0xC2 && static_cast<std::uint8_t>(bytes[i + 1]) < 0xA0) {
        appendHex(out, "\\u00", static_cast<std::uint8_t>(bytes[i + 1]));
        i += 2;
        continue;
      }
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::string readableText(std::string_view bytes) { return convert(bytes, false); }

std::string terminalSafeText(std::string_view bytes) { return convert(bytes, true); }

}  // namespace quillmar
