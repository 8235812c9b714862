// Guards of the hook thread, kept free of Win32 so they run anywhere:
// whether a WM_HOTKEY in its queue comes from keys the user really pressed
// (any program can post one), whether the low-level hooks missed input the
// system saw (Windows silently removes a hook whose callback was slow), and
// whether a key the hook saw go down is still held.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quillmar {

inline constexpr int kHotkeyToggle = 1;            // Ctrl+Alt+0
inline constexpr int kHotkeyPicker = 2;            // Ctrl+Alt+K
inline constexpr int kHotkeyConvertClipboard = 4;  // Ctrl+Alt+Shift+V
inline constexpr int kHotkeySlotFirst = 11;        // 11..19 = Ctrl+Alt+1..9
inline constexpr int kHotkeySlotLast = 19;

// The virtual key of a hotkey id; 0 for an id this program never registers.
constexpr uint32_t hotkeyKey(int id) {
  if (id == kHotkeyToggle) return '0';
  if (id == kHotkeyPicker) return 'K';
  if (id == kHotkeyConvertClipboard) return 'V';
  if (id >= kHotkeySlotFirst && id <= kHotkeySlotLast) return static_cast<uint32_t>(id + 38);
  return 0;
}

constexpr bool isHotkeyKey(uint32_t vk) {
  return (vk >= '0' && vk <= '9') || vk == 'K' || vk == 'V';
}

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

// The hooks judged apart, so that a removed keyboard hook is noticed while
// the mouse hook goes on seeing the mouse move. lastKey: the last key-down of
// any window, from raw input (0: none came, and both hooks are judged
// together); lastInput: GetLastInputInfo, the newest input of either kind.
struct HookWatch {
  uint32_t lastInput = 0;
  uint32_t lastKey = 0;
  uint32_t keyboardHooked = 0;
  uint32_t mouseHooked = 0;
  uint32_t now = 0;
};

constexpr bool hookWatchMissed(const HookWatch& w) {
  const bool keyboardNewer = static_cast<int32_t>(w.keyboardHooked - w.mouseHooked) > 0;
  if (w.lastKey == 0) {
    return hooksMissedInput(w.lastInput, keyboardNewer ? w.keyboardHooked : w.mouseHooked, w.now);
  }
  if (hooksMissedInput(w.lastKey, w.keyboardHooked, w.now)) return true;
  // The newest input came after the last key: it was the mouse's.
  const bool mouseLast =
      static_cast<int32_t>(w.lastInput - w.lastKey) > static_cast<int32_t>(kHookWatchSlackMs);
  return mouseLast && hooksMissedInput(w.lastInput, w.mouseHooked, w.now);
}

// Ctrl, Alt and Windows, generic and sided (VK_CONTROL, VK_MENU, VK_LCONTROL,
// VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN): any of them held makes a
// key a shortcut.
inline constexpr std::array<uint8_t, 8> kShortcutModifierKeys = {0x11, 0x12, 0xA2, 0xA3,
                                                                 0xA4, 0xA5, 0x5B, 0x5C};
// VK_SHIFT, VK_LSHIFT, VK_RSHIFT.
inline constexpr std::array<uint8_t, 3> kShiftKeys = {0x10, 0xA0, 0xA1};

using KeyTable = std::array<uint8_t, 256>;  // one flag per virtual key

// Low-level hooks see nothing on the secure desktop (lock screen,
// Ctrl+Alt+Del, UAC) or in an elevated window, so a key-up can go unseen:
// after Win+L the Windows key would stay held in the table and every later
// key would pass as a shortcut. Each key of `keys` that the table holds is
// asked of the system (systemDown(vk): the key is down now); one the system
// reports up is dropped from the table with its swallow-key-up flag.
// Returns whether any of `keys` is still held.
template <typename SystemDown>
bool confirmHeldKeys(KeyTable& keyDown, KeyTable& swallowKeyUp, std::span<const uint8_t> keys,
                     SystemDown systemDown) {
  bool any = false;
  for (uint8_t vk : keys) {
    if (!keyDown[vk]) continue;
    if (systemDown(vk)) {
      any = true;
    } else {
      keyDown[vk] = 0;
      swallowKeyUp[vk] = 0;
    }
  }
  return any;
}

// After an unlock, a desktop switch or new hooks: every key the table holds
// is asked of the system, and the modifiers the system holds are added (a
// modifier pressed where no hook saw it still makes a shortcut).
template <typename SystemDown>
void resyncKeyTable(KeyTable& keyDown, KeyTable& swallowKeyUp, SystemDown systemDown) {
  for (unsigned vk = 1; vk < keyDown.size(); ++vk) {
    const auto key = static_cast<uint8_t>(vk);
    confirmHeldKeys(keyDown, swallowKeyUp, std::span<const uint8_t>(&key, 1), systemDown);
  }
  // The sided codes only: the hook reports those, never the generic ones.
  for (uint8_t vk : {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x5B, 0x5C}) {
    if (systemDown(vk)) keyDown[vk] = 1;
  }
}

}  // namespace quillmar
