// Two guards of the hook thread, kept free of Win32 so they run anywhere:
// whether a WM_HOTKEY in its queue comes from keys the user really pressed
// (any program can post one), and whether the low-level hooks missed input
// the system saw (Windows silently removes a hook whose callback was slow).
#pragma once

#include <cstdint>

namespace quillmar {

inline constexpr int kHotkeyToggle = 1;      // Ctrl+Alt+0
inline constexpr int kHotkeyPicker = 2;      // Ctrl+Alt+K
inline constexpr int kHotkeySlotFirst = 11;  // 11..19 = Ctrl+Alt+1..9
inline constexpr int kHotkeySlotLast = 19;

// The virtual key of a hotkey id; 0 for an id this program never registers.
constexpr uint32_t hotkeyKey(int id) {
  if (id == kHotkeyToggle) return '0';
  if (id == kHotkeyPicker) return 'K';
  if (id >= kHotkeySlotFirst && id <= kHotkeySlotLast) return static_cast<uint32_t>(id + 38);
  return 0;
}

constexpr bool isHotkeyKey(uint32_t vk) { return (vk >= '0' && vk <= '9') || vk == 'K'; }

// The last key-down of a hotkey key that the keyboard hook saw (the
// program's own injected input excluded).
struct HotkeyPress {
  uint32_t vk = 0;       // 0: none since the last accepted hotkey
  uint32_t tick = 0;     // GetTickCount at the key-down
  bool ctrlAlt = false;  // Ctrl and Alt were both held
};

// The system posts WM_HOTKEY right after the hook returned for the key, so a
// second covers a hook thread kept busy by clipboard work.
inline constexpr uint32_t kHotkeyPressMaxAgeMs = 1000;

// A WM_HOTKEY is the user's when the hook just saw its key go down with Ctrl
// and Alt held, or when Ctrl, Alt and the key are held right now (the hook
// may have missed the press). The keys are often released by the time the
// message is handled, so the record is the main proof.
constexpr bool hotkeyFromUser(int id, const HotkeyPress& press, bool keysHeldNow, uint32_t now) {
  const uint32_t vk = hotkeyKey(id);
  if (vk == 0) return false;
  if (keysHeldNow) return true;
  return press.vk == vk && press.ctrlAlt && now - press.tick <= kHotkeyPressMaxAgeMs;
}

// A hook callback runs before the input goes on and is given at most about a
// second (the system's cap) before the system stops waiting; input older than
// that which no hook callback saw means the hooks are gone. The slack covers
// the coarse tick of GetLastInputInfo against GetTickCount in the callback.
inline constexpr uint32_t kHookWatchGraceMs = 1000;
inline constexpr uint32_t kHookWatchSlackMs = 200;

// lastInput: GetLastInputInfo; lastHooked: GetTickCount stored by the latest
// hook callback (or at installation); now: GetTickCount. Wraps with the tick.
constexpr bool hooksMissedInput(uint32_t lastInput, uint32_t lastHooked, uint32_t now) {
  const auto unseen = static_cast<int32_t>(lastInput - lastHooked);
  const auto age = static_cast<int32_t>(now - lastInput);
  return unseen > static_cast<int32_t>(kHookWatchSlackMs) &&
         age >= static_cast<int32_t>(kHookWatchGraceMs);
}

}  // namespace quillmar
