// Process-wide state shared by the UI thread and the hook thread without a
// lock: single-byte flags written with atomic exchanges and read freely, the
// focus generation, the threads' run and end flags, the main window, the
// private window messages and the registry of their payloads.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "state/hook_settings.h"

namespace quillmar {

// Private messages. Heap payloads belong to the sender until the post
// succeeds and to the receiver afterwards. Any program on the desktop can post
// these numbers, so a receiver takes a payload only through takePayload.
inline constexpr UINT msgTrayCallback = 0x8001;    // shell -> main window: tray mouse message
inline constexpr UINT msgStateChanged = 0x8002;    // hook thread -> main window: mode changed
inline constexpr UINT msgNotice = 0x8003;          // any -> main window: lParam std::wstring*
inline constexpr UINT msgExpandTemplate = 0x800A;  // hook thread -> main window: PasteRequest*
inline constexpr UINT msgPasteRequest = 0x800B;    // UI thread -> hook thread: PasteRequest*
inline constexpr UINT msgOpenPicker = 0x800C;      // hook thread -> main window: FocusRecord*
// Inspection thread -> hook thread (thread message, no payload): a reading was
// published; a word typed while it was pending can be put right now.
inline constexpr UINT msgFieldRead = 0x800D;
// Hook thread -> main window: lParam std::wstring*, shown in the status line.
inline constexpr UINT msgStatus = 0x800E;
// Hook thread -> main window (no payload): the clipboard shortcut was pressed.
inline constexpr UINT msgConvertClipboard = 0x8021;
// Team sync thread -> main window: lParam TeamReport* (shell/team_card.h), a round's outcome.
inline constexpr UINT msgTeamReport = 0x8030;
// Any -> main window: lParam std::wstring*, a notice that leaves the
// foreground where it is (a tray balloon, else the status line).
inline constexpr UINT msgQuietNotice = 0x8031;
// UI Automation's focus-changed handler -> hook thread: the event in
// (wParam, lParam) as packAutomationFocus packs it.
inline constexpr UINT msgAutomationFocus = 0x8032;

// 1 = Vietnamese, 0 = English. Every start begins in Vietnamese; never stored.
inline std::atomic<uint8_t> vietnameseMode{1};

// 1 while the Text Services Framework has a Vietnamese text service active
// (another input method at work); kept up to date by the UI thread.
inline std::atomic<uint8_t> vietnameseTextService{0};

// The options the hook thread reads (hook_settings.h), copied from the UI
// thread's settings record (library/settings.h) when it is loaded and
// whenever it changes, in one word.
inline std::atomic<uint32_t> hookSettings{kDefaultHookSettings};

inline HookSettings currentHookSettings() { return unpackHookSettings(hookSettings.load()); }

// The rule of the program in front ("Apps" in settings.ini), packed with
// packForegroundRule: written by the UI thread on each foreground change, read
// by the hook thread for the window it is about.
inline std::atomic<uint64_t> foregroundRule{0};

// The hook, UI-inspection and clipboard threads run while this is 1; the UI
// thread clears it at exit.
inline std::atomic<uint8_t> runFlag{1};

// Set by the hook thread as its body returns. Any program can post WM_QUIT to
// the thread, and an error can end it: while runFlag is set the UI thread
// starts it again.
inline std::atomic<uint8_t> hookThreadEnded{0};

// GetTickCount stored by every keyboard and mouse hook callback, and when the
// hooks are installed; the UI thread's watchdog compares it with GetLastInputInfo.
inline std::atomic<DWORD> lastHookedInputTick{0};
// The same for each hook on its own, and the last key-down of any window as
// raw input tells it (0: raw input never came): the watchdog judges each hook.
inline std::atomic<DWORD> lastKeyboardHookTick{0};
inline std::atomic<DWORD> lastMouseHookTick{0};
inline std::atomic<DWORD> lastRawKeyTick{0};

// Set while a form dialog or the template picker is open.
inline std::atomic<uint8_t> modalFormOpen{0};

// Changed only by increment: the hook thread drops its word when it sees a
// new value (focus event, refused injection, mode toggle, tray menu, ...).
inline std::atomic<uint32_t> focusGeneration{0};

// The hook thread's id, published at its start; 0 before. The UI thread posts
// paste requests and WM_QUIT to it, the inspection thread msgFieldRead.
inline std::atomic<DWORD> hookThreadId{0};

// The main window, set once it exists; null before (posts then fail).
inline std::atomic<HWND> mainWindow{nullptr};

// Payloads handed out with one private message and not yet taken: a received
// lParam is trusted only when it is listed here for that message. Lock-free
// slots, so the hook thread never waits for the UI thread.
struct PayloadRegistry {
  std::array<std::atomic<uintptr_t>, 64> slots{};

  bool add(const void* payload) {
    const auto value = reinterpret_cast<uintptr_t>(payload);
    for (auto& slot : slots) {
      uintptr_t empty = 0;
      if (slot.compare_exchange_strong(empty, value)) return true;
    }
    return false;  // too many in flight: the sender keeps (and frees) it
  }
  // True exactly once per added payload.
  bool remove(uintptr_t value) {
    if (value == 0) return false;
    for (auto& slot : slots) {
      uintptr_t expected = value;
      if (slot.compare_exchange_strong(expected, 0)) return true;
    }
    return false;
  }
};

inline PayloadRegistry noticePayloads;       // msgNotice
inline PayloadRegistry quietNoticePayloads;  // msgQuietNotice
inline PayloadRegistry expandPayloads;       // msgExpandTemplate
inline PayloadRegistry pastePayloads;        // msgPasteRequest
inline PayloadRegistry pickerPayloads;       // msgOpenPicker
inline PayloadRegistry statusPayloads;       // msgStatus
inline PayloadRegistry teamPayloads;         // msgTeamReport

// Private messages whose lParam this program never handed out (ignored).
inline std::atomic<uint32_t> forgedMessages{0};

inline PayloadRegistry* payloadRegistry(UINT message) {
  switch (message) {
    case msgNotice:
      return &noticePayloads;
    case msgQuietNotice:
      return &quietNoticePayloads;
    case msgExpandTemplate:
      return &expandPayloads;
    case msgPasteRequest:
      return &pastePayloads;
    case msgOpenPicker:
      return &pickerPayloads;
    case msgStatus:
      return &statusPayloads;
    case msgTeamReport:
      return &teamPayloads;
    default:
      return nullptr;
  }
}

// Posts `payload` with `message` to `window`, or to thread `thread` when
// window is null. On success the receiver owns it and `payload` is empty;
// otherwise the caller still owns it.
template <typename T>
bool postPayload(HWND window, DWORD thread, UINT message, std::unique_ptr<T>& payload) {
  PayloadRegistry* registry = payloadRegistry(message);
  if (!registry || !payload || (!window && !thread)) return false;
  if (!registry->add(payload.get())) return false;
  const LPARAM lParam = reinterpret_cast<LPARAM>(payload.get());
  const BOOL posted = window ? PostMessageW(window, message, 0, lParam)
                             : PostThreadMessageW(thread, message, 0, lParam);
  if (!posted) {
    registry->remove(static_cast<uintptr_t>(lParam));
    return false;
  }
  payload.release();
  return true;
}

// The receiving side: the payload when this program handed it out with
// `message` and nobody took it yet; otherwise null, and the message is counted.
template <typename T>
std::unique_ptr<T> takePayload(UINT message, LPARAM lParam) {
  PayloadRegistry* registry = payloadRegistry(message);
  if (!registry || !registry->remove(static_cast<uintptr_t>(lParam))) {
    forgedMessages.fetch_add(1);
    return nullptr;
  }
  return std::unique_ptr<T>(reinterpret_cast<T*>(lParam));
}

// Posts a notice to the main window. The receiver owns the text afterwards
// (see takeNotice); when the post fails the text is freed here.
inline bool postNotice(std::wstring_view text) {
  HWND target = mainWindow.load();
  if (!target) return false;  // a null window would post to this thread's own queue
  auto owned = std::make_unique<std::wstring>(text);
  return postPayload(target, 0, msgNotice, owned);
}

// A notice about the application being typed in: told without taking the
// foreground from it.
inline bool postQuietNotice(std::wstring_view text) {
  HWND target = mainWindow.load();
  if (!target) return false;
  auto owned = std::make_unique<std::wstring>(text);
  return postPayload(target, 0, msgQuietNotice, owned);
}

// The receiving side of msgNotice: takes ownership of the posted text; null
// for a message this program did not send.
inline std::unique_ptr<std::wstring> takeNotice(LPARAM lParam) {
  return takePayload<std::wstring>(msgNotice, lParam);
}

}  // namespace quillmar
