// A word of the typing engine: at most 64 code points in a fixed buffer, so
// the keyboard hook never allocates.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>

namespace quillmar {

inline constexpr std::size_t kMaxWordKeys = 64;

struct Word {
  std::array<char32_t, kMaxWordKeys> cp;  // only the first `len` are meaningful
  uint8_t len = 0;

  Word() = default;
  explicit Word(std::u32string_view text) {
    assert(text.size() <= kMaxWordKeys);
    for (char32_t c : text) push_back(c);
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

  friend bool operator==(const Word& a, const Word& b) { return a.view() == b.view(); }
};

}  // namespace quillmar
