// The input-field state packed into one 64-bit word, so that the hook thread
// never reads the window of one reading with the verdict or time of another.
// Platform-free: window handles enter as integers.
#pragma once

#include <cstdint>

namespace quillmar {

struct FieldReading {
  uint32_t window = 0;  // window handles are 32-bit values, also in 64-bit processes
  bool accepts = false;
  uint64_t time = 0;  // milliseconds; only the low 31 bits are kept
};

inline constexpr uint64_t kFieldAcceptsBit = uint64_t{1} << 32;
inline constexpr uint64_t kFieldTimeMask = 0x7FFF'FFFF;

constexpr uint64_t packFieldState(const FieldReading& r) {
  return uint64_t{r.window} | (r.accepts ? kFieldAcceptsBit : 0) | (r.time & kFieldTimeMask) << 33;
}

constexpr FieldReading unpackFieldState(uint64_t word) {
  return {static_cast<uint32_t>(word), (word & kFieldAcceptsBit) != 0, word >> 33};
}

// A positive reading about `window` taken at most `freshMs` before `now`. The
// age is counted modulo 2^31 ms (24 days); readings are renewed every 50 ms.
constexpr bool fieldAccepts(uint64_t word, uint32_t window, uint64_t now, uint64_t freshMs) {
  const FieldReading r = unpackFieldState(word);
  return r.accepts && r.window == window && ((now - r.time) & kFieldTimeMask) <= freshMs;
}

}  // namespace quillmar
