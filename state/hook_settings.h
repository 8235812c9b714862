// The options the hook thread reads, published by the UI thread as one word
// whenever the settings record is loaded or changed: a key never sees half
// of a change. Platform-free.
#pragma once

#include <cstdint>

namespace quillmar {

struct HookSettings {
  bool vni = false;
  bool modernTone = true;
  bool restoreEnglish = true;
  bool codesInEn = false;  // "Keyboard"/"CodesInEn": trigger codes also in English mode
  bool restoreClipboard =
      false;  // "Clipboard"/"Restore": the clipboard's text goes back after a paste
  bool operator==(const HookSettings&) const = default;
};

constexpr uint32_t packHookSettings(const HookSettings& s) {
  return (s.vni ? 1u : 0u) | (s.modernTone ? 2u : 0u) | (s.restoreEnglish ? 4u : 0u) |
         (s.codesInEn ? 8u : 0u) | (s.restoreClipboard ? 16u : 0u);
}

constexpr HookSettings unpackHookSettings(uint32_t w) {
  return {(w & 1) != 0, (w & 2) != 0, (w & 4) != 0, (w & 8) != 0, (w & 16) != 0};
}

// The values before settings.ini is read.
inline constexpr uint32_t kDefaultHookSettings = packHookSettings(HookSettings{});

}  // namespace quillmar
