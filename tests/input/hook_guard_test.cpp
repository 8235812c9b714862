// When a WM_HOTKEY counts as the user's, when the watchdog decides that the
// hooks missed input, and how a key-up the hooks never saw is recovered.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "input/hook_guard.h"

namespace quillmar {
namespace {

TEST(HookGuard, HotkeyKeysMatchTheRegisteredIds) {
  EXPECT_EQ(hotkeyKey(kHotkeyToggle), uint32_t{'0'});
  EXPECT_EQ(hotkeyKey(kHotkeyPicker), uint32_t{'K'});
  EXPECT_EQ(hotkeyKey(kHotkeyConvertClipboard), uint32_t{'V'});
  EXPECT_EQ(hotkeyKey(11), uint32_t{'1'});
  EXPECT_EQ(hotkeyKey(19), uint32_t{'9'});
  for (int id : {0, 3, 10, 20, -1}) EXPECT_EQ(hotkeyKey(id), 0u) << id;
  for (int id : {1, 2, 4, 11, 15, 19}) EXPECT_TRUE(isHotkeyKey(hotkeyKey(id))) << id;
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
  // The id must be known in every case. After that, keys held right now are enough; otherwise the
  // recorded press must have the same key, Ctrl+Alt and an age up to and including the limit. A
  // press 10 ms after now has an unsigned age of 4294967286 ms and so counts as stale.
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
  // Both lines together pin the age limit to at least 512 and less than 1536 ms.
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
  // Input counts as missed when the hook's tick lies behind it by more than the slack and the
  // grace time has passed. In the first wrap row the hook is 0x1010 = 4112 ms behind and the input
  // 4080 ms old. In the second the hook is 21 ms ahead, although its number is smaller.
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

// Each hook judged on its own input: a removed keyboard hook is noticed
// while the mouse goes on moving, a removed mouse hook while keys are typed.
TEST(HookGuard, EachHookIsWatchedOnItsOwnInput) {
  constexpr uint32_t t = 100'000;
  constexpr uint32_t later = t + 5000;
  struct Case {
    const char* name;
    HookWatch watch;
    bool missed;
  };
  const Case cases[] = {
      {"both hooks saw their input", {t + 10, t, t + 1, t + 10, later}, false},
      {"keyboard hook gone, mouse moving", {t + 3000, t, t - 4000, t + 3000, later}, true},
      {"keyboard hook gone, grace not over", {t, t, t - 4000, t, t + kHookWatchGraceMs - 1}, false},
      {"mouse hook gone, mouse moved last", {t + 3000, t, t, t - 4000, later}, true},
      {"typing only, mouse idle for long", {t, t, t, t - 60'000, later}, false},
      {"no raw input: the newer hook counts", {t, 0, t - 4000, t, later}, false},
      {"no raw input, both hooks gone", {t, 0, t - 4000, t - 5000, later}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(hookWatchMissed(c.watch), c.missed) << c.name;
}

constexpr uint8_t kLWin = 0x5B, kRWin = 0x5C, kLCtrl = 0xA2, kRAlt = 0xA5, kLShift = 0xA0,
                  kRShift = 0xA1, kKeyE = 'E';

// Stands in for asking Windows about a key: only the listed keys are down.
struct SystemKeys {
  std::set<uint8_t> down;
  bool operator()(uint8_t vk) const { return down.count(vk) != 0; }
};

// Turns a table into text so that a failed comparison names the keys: left Windows and right Alt
// give "91 165 ".
std::string heldKeys(const KeyTable& table) {
  std::string out;
  for (unsigned vk = 0; vk < table.size(); ++vk) {
    if (table[vk]) out += std::to_string(vk) + " ";
  }
  return out;
}

TEST(HookGuard, ShortcutModifierConfirmedWithTheSystem) {
  struct Case {
    const char* name;
    std::set<uint8_t> tableHeld;
    std::set<uint8_t> systemDown;
    bool shortcut;
    std::set<uint8_t> tableAfter;
  };
  // Confirming only removes: a listed key that the table holds and the system reports as up is
  // dropped, and the result tells whether a listed key remains. With AltGr the right Windows key
  // goes but right Alt stays, so it is still a shortcut. Keys outside the list are not touched.
  const Case cases[] = {
      {"Win+L: the Windows key-up went to the lock screen", {kLWin}, {}, false, {}},
      {"Ctrl really held", {kLCtrl}, {kLCtrl}, true, {kLCtrl}},
      {"AltGr held, right Windows key-up missed", {kRAlt, kRWin}, {kRAlt}, true, {kRAlt}},
      {"nothing held", {}, {kLCtrl}, false, {}},  // the hook decides what it saw go down
      {"only Shift held, which is no shortcut", {kLShift}, {}, false, {kLShift}},
      {"letter key-up missed: not a modifier, left alone", {kKeyE}, {}, false, {kKeyE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyTable keyDown{}, swallow{};
    for (uint8_t vk : c.tableHeld) keyDown[vk] = 1;
    EXPECT_EQ(confirmHeldKeys(keyDown, swallow, kShortcutModifierKeys, SystemKeys{c.systemDown}),
              c.shortcut);
    KeyTable expected{};
    for (uint8_t vk : c.tableAfter) expected[vk] = 1;
    EXPECT_EQ(heldKeys(keyDown), heldKeys(expected));
  }
}

TEST(HookGuard, DroppedKeyLosesItsSwallowFlag) {
  KeyTable keyDown{}, swallow{};
  keyDown[kRShift] = keyDown[kLShift] = 1;
  swallow[kRShift] = swallow[kLShift] = 1;
  // The result is true because left Shift is still down; right Shift alone is dropped.
  EXPECT_TRUE(confirmHeldKeys(keyDown, swallow, kShiftKeys, SystemKeys{{kLShift}}));
  EXPECT_EQ(keyDown[kRShift], 0);
  EXPECT_EQ(swallow[kRShift], 0) << "its next key-up is a new key's";
  EXPECT_EQ(swallow[kLShift], 1) << "a key still held keeps its flag";
}

TEST(HookGuard, ResyncAfterUnlockTakesTheSystemsKeys) {
  KeyTable keyDown{}, swallow{};
  keyDown[kLWin] = 1;  // Win+L
  keyDown[kKeyE] = 1;  // a replaced letter whose key-up was lost
  swallow[kKeyE] = 1;
  keyDown[kRAlt] = 1;  // still held across the switch
  // Unlike confirming, a resync also adds keys: left Ctrl and right Shift were never in the table.
  // 0x11 is reported as down too, but the table tracks left and right Ctrl separately, and no left
  // or right key-up would clear a generic entry.
  resyncKeyTable(keyDown, swallow, SystemKeys{{kRAlt, kLCtrl, kRShift, 0x11}});
  KeyTable expected{};
  expected[kRAlt] = expected[kLCtrl] = expected[kRShift] = 1;
  EXPECT_EQ(heldKeys(keyDown), heldKeys(expected)) << "generic VK_CONTROL is never seeded";
  // The flag of the lost E must go too, or it would apply to the key-up of the next E.
  EXPECT_EQ(heldKeys(swallow), "");
}

}  // namespace
}  // namespace quillmar
