#include "input/hook_thread.h"

#include <wtsapi32.h>

#include <memory>

#include "base/owners_win.h"
#include "input/app_rule_gate.h"
#include "input/focus_context.h"
#include "input/hook_guard.h"
#include "input/hook_state.h"
#include "input/key_processing.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr UINT kHotkeyModifiers = MOD_CONTROL | MOD_ALT | MOD_NOREPEAT;
constexpr UINT kTimerMs = 20;

// Work the UI thread asks of the hook thread, done on its next timer tick: an
// atomic, not a message, so that no other program can ask for it.
constexpr uint8_t kReinstallHooks = 1;
constexpr uint8_t kDropKeyboardHook = 2;
std::atomic<uint8_t> hookRequests{0};

// Hotkeys that were busy are reported once per run, not at every reinstall.
std::atomic<uint8_t> hotkeyNoticesShown{0};

// The running thread's state record, for the system's callbacks, which carry
// no context of their own. Hook thread only.
HookState* hookState = nullptr;

// Windows may call a hook while the thread installs its hooks: no record, no work.
LRESULT CALLBACK keyboardProc(int code, WPARAM message, LPARAM data) noexcept {
  const DWORD tick = GetTickCount();
  lastHookedInputTick.store(tick, std::memory_order_relaxed);
  lastKeyboardHookTick.store(tick, std::memory_order_relaxed);
  try {
    if (hookState) return onKeyboard(*hookState, code, message, data);
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK mouseProc(int code, WPARAM message, LPARAM data) noexcept {
  const DWORD tick = GetTickCount();
  lastHookedInputTick.store(tick, std::memory_order_relaxed);
  lastMouseHookTick.store(tick, std::memory_order_relaxed);
  try {
    if (hookState) return onMouse(*hookState, code, message, data);
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void CALLBACK focusEventCallback(HWINEVENTHOOK, DWORD, HWND window, LONG objectId, LONG childId,
                                 DWORD thread, DWORD) noexcept {
  try {
    if (hookState) onFocusEvent(*hookState, window, objectId, childId, thread);
  } catch (...) {
  }
}

void postStateChanged() {
  if (HWND main = mainWindow.load()) PostMessageW(main, msgStateChanged, 0, 0);
}

bool keyHeld(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

void onHotkey(HookState& state, int id) {
  const HotkeyPress press = takeHotkeyPress(state);
  const uint32_t vk = hotkeyKey(id);
  const bool heldNow =
      vk != 0 && keyHeld(VK_CONTROL) && keyHeld(VK_MENU) && keyHeld(static_cast<int>(vk));
  if (!hotkeyFromUser(id, press, heldNow, GetTickCount())) return;
  resetWord(state.core.typing);
  if (id == kHotkeyToggle) {
    vietnameseMode.fetch_xor(1);
    postStateChanged();
  } else if (id == kHotkeyPicker) {
    if (ruleFlagsFor(GetForegroundWindow()).noTemplates) return;  // rules per application
    auto record = std::make_unique<FocusRecord>(captureFocus());
    postPayload(mainWindow.load(), 0, msgOpenPicker, record);
  } else if (id >= kHotkeySlotFirst && id <= kHotkeySlotLast) {
    pasteHotkeySlot(id - 10);
  } else if (id == kHotkeyConvertClipboard) {
    // The clipboard is read and written on the UI thread, not while keys wait here.
    if (HWND main = mainWindow.load()) PostMessageW(main, msgConvertClipboard, 0, 0);
  }
}

// Keys pressed and released on the secure desktop (lock screen, Ctrl+Alt+Del,
// UAC) or in another session never reach the hooks: on the way back the key
// table and Caps Lock are taken afresh from the system.
void CALLBACK desktopSwitchCallback(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) noexcept {
  try {
    if (hookState) resyncAfterSessionChange(*hookState);
  } catch (...) {
  }
}

// Raw input reaches the session window for every key-down, hooks or not:
// the keyboard hook's watchdog compares its tick with this one.
void noteRawKey(LPARAM input) {
  RAWINPUTHEADER header{};
  UINT size = sizeof header;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(input), RID_HEADER, &header, &size,
                      sizeof(RAWINPUTHEADER)) == sizeof header &&
      header.dwType == RIM_TYPEKEYBOARD) {
    lastRawKeyTick.store(GetTickCount(), std::memory_order_relaxed);
  }
}

LRESULT CALLBACK sessionWindowProc(HWND window, UINT message, WPARAM wParam,
                                   LPARAM lParam) noexcept {
  if (message == WM_INPUT) {
    noteRawKey(lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_WTSSESSION_CHANGE &&
      (wParam == WTS_SESSION_UNLOCK || wParam == WTS_CONSOLE_CONNECT ||
       wParam == WTS_REMOTE_CONNECT || wParam == WTS_SESSION_LOGON)) {
    try {
      if (hookState) resyncAfterSessionChange(*hookState);
    } catch (...) {
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the hook thread: session notifications need a
// window, and this one is dispatched by the hook thread's own loop.
HWND createSessionWindow() {
  static const wchar_t kClass[] = L"QuillmarHookSession";
  WNDCLASSW wc{};
  wc.lpfnWndProc = sessionWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly when a restarted thread registers it again
  return CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                         nullptr);
}

// At logon the program may start before Remote Desktop Services, and the
// registration fails until they run: it is tried again this often.
constexpr uint64_t kSessionRetryMs = 2000;

// Everything the thread installs; the destructor removes it also when an
// error ends the thread, so a restarted thread can register the hotkeys again.
struct Installed {
  ScopedWinEventHook focusHook;
  ScopedWinEventHook desktopHook;
  HWND sessionWindow = nullptr;
  bool sessionRegistered = false;
  uint64_t sessionTriedAt = 0;
  ScopedWindowsHook keyboardHook;
  ScopedWindowsHook mouseHook;
  UINT_PTR timer = 0;

  Installed() = default;
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
  ~Installed() {
    if (timer) KillTimer(nullptr, timer);
    unregisterHotkeys();
    removeHooks();
    if (sessionWindow) {
      if (sessionRegistered) WTSUnRegisterSessionNotification(sessionWindow);
      DestroyWindow(sessionWindow);
    }
  }

  void registerSession(uint64_t now) {
    if (sessionRegistered || !sessionWindow) return;
    if (sessionTriedAt != 0 && now - sessionTriedAt < kSessionRetryMs) return;
    sessionTriedAt = now;
    sessionRegistered = WTSRegisterSessionNotification(sessionWindow, NOTIFY_FOR_THIS_SESSION) != 0;
  }

  void installHooks() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    keyboardHook.reset(SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, module, 0));
    mouseHook.reset(SetWindowsHookExW(WH_MOUSE_LL, mouseProc, module, 0));
    // Fresh hooks owe nothing for input that came before them.
    const DWORD tick = GetTickCount();
    lastHookedInputTick.store(tick);
    lastKeyboardHookTick.store(tick);
    lastMouseHookTick.store(tick);
    if (!keyboardHook || !mouseHook) {
      vietnameseMode.exchange(0);
      postStateChanged();
      postQuietNotice(L"Không cài được bộ nhận phím. Đóng ứng dụng rồi mở lại.");
    }
  }

  void removeHooks() {
    keyboardHook.reset();
    mouseHook.reset();
  }

  static void registerHotkeys() {
    const bool report = hotkeyNoticesShown.exchange(1) == 0;
    RegisterHotKey(nullptr, kHotkeyPicker, kHotkeyModifiers, hotkeyKey(kHotkeyPicker));
    RegisterHotKey(nullptr, kHotkeyConvertClipboard, kHotkeyModifiers | MOD_SHIFT,
                   hotkeyKey(kHotkeyConvertClipboard));
    if (!RegisterHotKey(nullptr, kHotkeyToggle, kHotkeyModifiers, hotkeyKey(kHotkeyToggle)) &&
        report) {
      postQuietNotice(
          L"Ctrl+Alt+0 đang được ứng dụng khác dùng. Có thể đổi Vi/En bằng biểu tượng ở khay hệ "
          L"thống.");
    }
    for (int id = kHotkeySlotFirst; id <= kHotkeySlotLast; ++id) {
      if (!RegisterHotKey(nullptr, id, kHotkeyModifiers, hotkeyKey(id)) && report) {
        postQuietNotice(L"Một phím Ctrl+Alt+1…9 đang bận. Dùng mã gõ tắt cho mẫu đó.");
      }
    }
  }

  static void unregisterHotkeys() {
    UnregisterHotKey(nullptr, kHotkeyToggle);
    UnregisterHotKey(nullptr, kHotkeyPicker);
    UnregisterHotKey(nullptr, kHotkeyConvertClipboard);
    for (int id = kHotkeySlotFirst; id <= kHotkeySlotLast; ++id) UnregisterHotKey(nullptr, id);
  }

  void serviceRequests(HookState& state) {
    const uint8_t requests = hookRequests.exchange(0);
    if (requests & kReinstallHooks) {
      removeHooks();
      unregisterHotkeys();
      // Keys released while no hook was there would stay held in the table;
      // what was typed meanwhile is unknown, so no correction reaches back.
      seedKeyboardState(state);
      hooksReinstalled(state.core);
      focusGeneration.fetch_add(1);
      installHooks();
      registerHotkeys();
    }
    if (requests & kDropKeyboardHook) keyboardHook.reset();
  }
};

void installAll(Installed& installed) {
  installed.focusHook.reset(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                            focusEventCallback, 0, 0, WINEVENT_OUTOFCONTEXT));
  installed.desktopHook.reset(SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH,
                                              EVENT_SYSTEM_DESKTOPSWITCH, nullptr,
                                              desktopSwitchCallback, 0, 0, WINEVENT_OUTOFCONTEXT));
  installed.sessionWindow = createSessionWindow();
  RAWINPUTDEVICE keyboard{1, 6, RIDEV_INPUTSINK, installed.sessionWindow};  // generic keyboard
  if (installed.sessionWindow) RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
  installed.registerSession(GetTickCount64());
  installed.installHooks();
  Installed::registerHotkeys();
  installed.timer = SetTimer(nullptr, 0, kTimerMs, nullptr);
}

void onPasteRequest(HookState& state, LPARAM data) {
  auto request = takePayload<PasteRequest>(msgPasteRequest, data);
  if (!request) return;
  resetWord(state.core.typing);
  const FocusRecord now = captureFocus();
  adoptFocus(state, now);
  startPaste(state.paste, std::move(request), now);
}

void onTimer(HookState& state, Installed& installed) {
  installed.serviceRequests(state);
  installed.registerSession(GetTickCount64());
  settleUnconfirmedWord(state);
  pasteStep(state.paste, userHoldsModifiers(state));
}

void dispatch(HookState& state, Installed& installed, MSG& msg) {
  if (msg.message == WM_HOTKEY) {
    onHotkey(state, static_cast<int>(msg.wParam));
  } else if (msg.message == msgPasteRequest && msg.hwnd == nullptr) {
    onPasteRequest(state, msg.lParam);
  } else if (msg.message == msgAutomationFocus && msg.hwnd == nullptr) {
    // Anyone may post it: a word reset or an ended paste at worst.
    onAutomationFocusEvent(state, msg.wParam, msg.lParam);
  } else if (msg.message == msgFieldRead && msg.hwnd == nullptr) {
    settleUnconfirmedWord(state);  // anyone may post it: it only looks
  } else if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == installed.timer) {
    onTimer(state, installed);
  } else {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void runHooks() {
  // The queue first: a quit posted as soon as the id is visible must not be lost.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  HookState state;
  seedKeyboardState(state);
  hookState = &state;
  struct Unpublish {
    ~Unpublish() { hookState = nullptr; }
  } unpublish;
  hookThreadId.store(GetCurrentThreadId());

  Installed installed;
  installAll(installed);
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got < 0) return;
    if (got == 0) {
      if (!runFlag.load()) return;
      continue;  // posted by another program: typing goes on
    }
    dispatch(state, installed, msg);
  }
}

}  // namespace

void runHookThread() noexcept {
  try {
    runHooks();
  } catch (...) {
    // Nothing may unwind out of the thread; the UI thread starts a new one.
  }
  hookThreadEnded.store(1);
}

void requestHookReinstall() { hookRequests.fetch_or(kReinstallHooks); }

void dropKeyboardHookForTest() { hookRequests.fetch_or(kDropKeyboardHook); }

bool reinstallHooksIfMissedInput() {
  LASTINPUTINFO input{};
  input.cbSize = sizeof input;
  if (!GetLastInputInfo(&input)) return false;
  const HookWatch watch{input.dwTime, lastRawKeyTick.load(), lastKeyboardHookTick.load(),
                        lastMouseHookTick.load(), GetTickCount()};
  if (!hookWatchMissed(watch)) return false;
  requestHookReinstall();
  return true;
}

}  // namespace quillmar
