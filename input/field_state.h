// The input-field state packed into one 64-bit word, so that the hook thread
// never reads the window of one reading with the verdict or time of another,
// and the decisions made over what UI Automation and Win32 report.
// Platform-free: window handles enter as integers.
#pragma once

#include <cstdint>
#include <string_view>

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

// What one reading learned about the focused element. A property that could
// not be read keeps the default, which never lets composition happen.
struct ElementFacts {
  bool passwordRead = false;
  bool isPassword = true;
  bool typeRead = false;
  int controlType = 0;
  bool enabled = false;
  bool valuePattern = false;  // the Value pattern is available
  bool valueReadOnly = true;
  std::wstring_view className;     // UI Automation class name, not always a window class
  std::wstring_view automationId;  // empty when unread
  std::wstring_view lowerName;     // accessible name, lower-cased
};

inline constexpr int kComboBoxControlType = 50003;
inline constexpr int kEditControlType = 50004;
inline constexpr int kDocumentControlType = 50030;

// Names are the last resort: they change with the browser's language and version.
constexpr bool isAddressBarName(std::wstring_view lowerName) {
  return lowerName.find(L"address and search") != std::wstring_view::npos ||
         lowerName.find(L"search or enter address") != std::wstring_view::npos ||
         lowerName.find(L"thanh địa chỉ") != std::wstring_view::npos;
}

// Chromium-based browsers name their omnibox's class; Firefox gives its address
// field a fixed automation id. Both hold in every language.
constexpr bool isAddressBar(const ElementFacts& e) {
  return e.className == L"OmniboxViewViews" || e.automationId == L"urlbar-input" ||
         isAddressBarName(e.lowerName);
}

// Passwords and address bars first. Then the text control types; spreadsheet
// cells (DataItem before editing starts) and web editors (Group, custom roles)
// only show themselves as text fields by a writable Value pattern.
constexpr bool elementAcceptsComposition(const ElementFacts& e) {
  if (!e.passwordRead || e.isPassword || !e.enabled || isAddressBar(e)) return false;
  if (e.typeRead && (e.controlType == kComboBoxControlType || e.controlType == kEditControlType ||
                     e.controlType == kDocumentControlType)) {
    return true;
  }
  return e.valuePattern && !e.valueReadOnly;
}

// A focus event counts only when it comes from the thread of the foreground
// window: background programs move their own focus all the time. With no
// foreground window to compare with, the event is kept (resetting is safe).
constexpr bool focusEventCounts(uint32_t eventThread, uint32_t foregroundThread) {
  return foregroundThread == 0 || eventThread == foregroundThread;
}

// While the user does nothing, nothing the user does can move the focus, and
// focus events bump the generation: the last reading about the same window
// may be renewed without asking UI Automation again. Any input, a focus
// event, another foreground window or a stale mark since then needs a real
// reading.
struct LastReading {
  uint32_t window = 0;
  uint32_t generation = 0;
  bool accepts = false;
  bool valid = false;
};

inline constexpr uint64_t kIdleAfterMs = 3000;

constexpr bool mayRenewReading(const LastReading& last, uint64_t idleMs, uint32_t window,
                               uint32_t generation, uint64_t stateWord) {
  return last.valid && idleMs >= kIdleAfterMs && last.window == window &&
         last.generation == generation && unpackFieldState(stateWord).window == window &&
         unpackFieldState(stateWord).accepts == last.accepts;
}

}  // namespace quillmar
