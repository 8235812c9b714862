/*
 * Converts bytes to padded Base64 text and back, both ways driven by one alphabet from which the
 * reverse table is built at compile time. Decoding takes whole quartets quickly, then hands the
 * first quartet that holds padding or a foreign character to a slower loop that either finishes
 * the text or throws.
 */
#include "library/base64.h"

#include <array>
#include <stdexcept>

namespace quillmar {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its 6-bit value, or -1 outside the alphabet, "=" included.
constexpr std::array<std::int8_t, 256> makeValues() {
  std::array<std::int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 64; ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr auto kValues = makeValues();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D gives the values 19 and 16, so
    // "TQ==".
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > kMaxBase64Chars) {
    throw std::runtime_error("Anh base64 khong hop le");
  }
  // Sized as if there were no padding, so neither loop can write past the end; the resize below
  // trims it.
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  std::uint8_t* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  // Whole quartets without padding: 24 bits, 3 bytes each.
  for (; i < size; i += 4) {
    const int a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]],
              d = kValues[in[i + 3]];
    // -1 has its sign bit set, so one bad value makes the whole OR negative; `i` still points at
    // this quartet's start.
    if ((a | b | c | d) < 0) break;
    const std::uint32_t group = (static_cast<std::uint32_t>(a) << 18) | (b << 12) | (c << 6) | d;
    *o++ = static_cast<std::uint8_t>(group >> 16);
    *o++ = static_cast<std::uint8_t>(group >> 8);
    *o++ = static_cast<std::uint8_t>(group);
  }
  // The rest one character at a time: "=" starts padding, after which only "="
  // may follow; bits left over at the end are dropped.
  std::uint32_t bits = 0;
  int pending = 0;
  bool padding = false;
  for (; i < size; ++i) {
    if (in[i] == '=') {
      padding = true;
      continue;
    }
    const int value = kValues[in[i]];
    if (padding || value < 0) throw std::runtime_error("Anh base64 khong hop le");
    bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    // For "TQ==", T leaves 6 bits pending and Q makes 12: one byte, 0x4D, goes out and 4 bits
    // remain unused.
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      *o++ = static_cast<std::uint8_t>(bits >> pending);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  if (out.size() > kMaxPictureBytes) throw std::runtime_error("Anh qua lon");
  return out;
}

}  // namespace quillmar
