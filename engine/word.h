// A word of the typing engine: at most 64 code points in a fixed buffer, so
// the keyboard hook never allocates.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillmar {

inline constexpr std::size_t kMaxWordKeys = 64;

struct Word {
  std::array<char32_t, kMaxWordKeys> cp;  // only the first `len` are meaningful
  uint8_t len = 0;

  Word() = default;
  // Copies only the used part: words are short and the hook copies them often.
  Word(const Word& other) : len(other.len) { copyFrom(other); }
  Word& operator=(const Word& other) {
    len = other.len;
    copyFrom(other);
    return *this;
  }
  explicit Word(std::u32string_view text) {
    assert(text.size() <= kMaxWordKeys);
    len = static_cast<uint8_t>(text.size() < kMaxWordKeys ? text.size() : kMaxWordKeys);
    std::memcpy(cp.data(), text.data(), len * sizeof(char32_t));
  }

  std::size_t size() const { return len; }
  bool empty() const { return len == 0; }
  bool full() const { return len == kMaxWordKeys; }
  void clear() { len = 0; }
  void push_back(char32_t c) {
    assert(len < kMaxWordKeys);
    if (len < kMaxWordKeys) cp[len++] = c;
  }
  void pop_back() {
    if (len > 0) --len;
  }
  char32_t back() const { return cp[len - 1]; }
  char32_t& operator[](std::size_t i) { return cp[i]; }
  char32_t operator[](std::size_t i) const { return cp[i]; }
  char32_t* data() { return cp.data(); }
  const char32_t* begin() const { return cp.data(); }
  const char32_t* end() const { return cp.data() + len; }
  std::u32string_view view() const { return {cp.data(), len}; }

  // Blocks of eight code points, no call; most words fit the first block,
  // copied without a loop test, and the last stays inside the buffer (64 is
  // a multiple of 8).
  void copyFrom(const Word& other) {
    std::memcpy(&cp[0], &other.cp[0], 8 * sizeof(char32_t));
    for (std::size_t i = 8; i < len; i += 8)
      std::memcpy(&cp[i], &other.cp[i], 8 * sizeof(char32_t));
  }

  friend bool operator==(const Word& a, const Word& b) {
    if (a.len != b.len) return false;
    for (std::size_t i = 0; i < a.len; ++i) {
      if (a.cp[i] != b.cp[i]) return false;
    }
    return true;
  }
};

}  // namespace quillmar
