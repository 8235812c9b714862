// When a WM_HOTKEY counts as the user's, and when the watchdog decides that
// the hooks missed input.
#include <gtest/gtest.h>

#include <cstdint>

#include "input/hook_guard.h"

namespace quillmar {
namespace {

TEST(HookGuard, HotkeyKeysMatchTheRegisteredIds) {
  EXPECT_EQ(hotkeyKey(kHotkeyToggle), uint32_t{'0'});
  EXPECT_EQ(hotkeyKey(kHotkeyPicker), uint32_t{'K'});
  EXPECT_EQ(hotkeyKey(11), uint32_t{'1'});
  EXPECT_EQ(hotkeyKey(19), uint32_t{'9'});
  for (int id : {0, 3, 10, 20, -1}) EXPECT_EQ(hotkeyKey(id), 0u) << id;
  for (int id : {1, 2, 11, 15, 19}) EXPECT_TRUE(isHotkeyKey(hotkeyKey(id))) << id;
  EXPECT_FALSE(isHotkeyKey('A'));
  EXPECT_FALSE(isHotkeyKey(0));
}

TEST(HookGuard, HotkeyAcceptedOnlyAfterItsKeysWerePressed) {
  constexpr uint32_t now = 50'000;
  struct Case {
    const char* name;
    int id;
    HotkeyPress press;
    bool heldNow;
    bool accepted;
  };
  const Case cases[] = {
      {"forged post, nothing pressed", 11, {}, false, false},
      {"real press, keys already released", 11, {'1', now - 30, true}, false, true},
      {"real press handled late", 15, {'5', now - kHotkeyPressMaxAgeMs, true}, false, true},
      {"stale press", 11, {'1', now - kHotkeyPressMaxAgeMs - 1, true}, false, false},
      {"wrong digit", 12, {'1', now - 30, true}, false, false},
      {"digit typed without Ctrl+Alt", 11, {'1', now - 30, false}, false, false},
      {"toggle after Ctrl+Alt+0", kHotkeyToggle, {'0', now - 5, true}, false, true},
      {"picker after Ctrl+Alt+K", kHotkeyPicker, {'K', now, true}, false, true},
      {"picker forged after Ctrl+Alt+1", kHotkeyPicker, {'1', now, true}, false, false},
      {"press the hook missed, keys still held", 19, {}, true, true},
      {"stale press, keys still held", 19, {'9', now - 5000, true}, true, true},
      {"unknown id with keys held", 7, {'7', now, true}, true, false},
      {"press recorded after now (tick wrapped)", 11, {'1', now + 10, true}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hotkeyFromUser(c.id, c.press, c.heldNow, now), c.accepted) << c.name;
  }
}

TEST(HookGuard, HotkeyPressAcrossTheTickWrap) {
  const HotkeyPress press{'3', 0xFFFF'FF00u, true};
  EXPECT_TRUE(hotkeyFromUser(13, press, false, 0x0000'0100u));   // 512 ms later
  EXPECT_FALSE(hotkeyFromUser(13, press, false, 0x0000'0500u));  // 1536 ms later
}

TEST(HookGuard, WatchdogActsOnlyOnOldInputNoHookSaw) {
  constexpr uint32_t input = 100'000;
  struct Case {
    const char* name;
    uint32_t lastInput;
    uint32_t lastHooked;
    uint32_t now;
    bool missed;
  };
  const Case cases[] = {
      {"hook saw the input", input, input + 1, input + 5000, false},
      {"hook saw it with the same tick", input, input, input + 5000, false},
      {"hook tick coarser than the input's", input, input - kHookWatchSlackMs, input + 5000, false},
      {"hook missed it, grace not over", input, input - 5000, input + kHookWatchGraceMs - 1, false},
      {"hook missed it, grace over", input, input - 5000, input + kHookWatchGraceMs, true},
      {"just past the slack", input, input - kHookWatchSlackMs - 1, input + 5000, true},
      {"hooks installed after the input", input, input + 300, input + 60'000, false},
      {"input tick ahead of now", input, input - 5000, input - 10, false},
      {"across the wrap", 0x0000'0010u, 0xFFFF'F000u, 0x0000'1000u, true},
      {"hook saw it across the wrap", 0xFFFF'FFF0u, 0x0000'0005u, 0x0000'2000u, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hooksMissedInput(c.lastInput, c.lastHooked, c.now), c.missed) << c.name;
  }
}

}  // namespace
}  // namespace quillmar
