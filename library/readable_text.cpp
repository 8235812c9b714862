#include "library/readable_text.h"

#include <cstdint>
#include <cstring>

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

// Whether the 8 bytes at `p` are all printable ASCII (0x20..0x7E) and no "\\".
bool allPlain(const char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const auto hasZero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
  const bool below = ((w - ones * 0x20) & ~w & highs) != 0;
  return !below && (w & highs) == 0 && !hasZero(w ^ (ones * 0x7F)) && !hasZero(w ^ (ones * '\\'));
}

// Where the printable ASCII other than "\\" starting at `i` ends, looked at
// eight bytes at a time.
std::size_t plainEnd(std::string_view bytes, std::size_t i) {
  // Blocks of 64 first, with no early exit inside, so the compiler can use
  // vector instructions on them.
  constexpr std::size_t kBlock = 64;
  while (i + kBlock <= bytes.size()) {
    unsigned bad = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      bad |= static_cast<unsigned>(b < 0x20) | static_cast<unsigned>(b >= 0x7F) |
             static_cast<unsigned>(b == '\\');
    }
    if (bad != 0) break;
    i += kBlock;
  }
  while (i + 8 <= bytes.size() && allPlain(bytes.data() + i)) i += 8;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') ++i;
  return i;
}

std::string convert(std::string_view bytes, bool forTerminal) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // Plain bytes stand as they are: copied as one run.
    const std::size_t plain = plainEnd(bytes, i);
    if (plain > i) {
      out.append(bytes.substr(i, plain - i));
      i = plain;
      continue;
    }
    const std::size_t n = validSequence(bytes, i);
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (n == 0) {
      appendHex(out, "\\x", b);
      ++i;
      continue;
    }
    if (forTerminal) {
      if (b < 0x20 || b == 0x7F) {
        appendHex(out, "\\x", b);
        ++i;
        continue;
      }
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

std::size_t terminalSafePrefix(std::string_view bytes) { return plainEnd(bytes, 0); }

}  // namespace quillmar
