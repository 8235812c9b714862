#include <memory>

#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/key_processing.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr int kHotkeyToggle = 1;
constexpr int kHotkeyPicker = 2;
constexpr int kHotkeySlotFirst = 11;  // 11..19 = Ctrl+Alt+1..9
constexpr int kHotkeySlotLast = 19;
constexpr UINT kHotkeyModifiers = MOD_CONTROL | MOD_ALT | MOD_NOREPEAT;
constexpr UINT kTimerMs = 20;

void postStateChanged() {
  if (HWND main = mainWindow.load()) PostMessageW(main, msgStateChanged, 0, 0);
}

void onHotkey(int id) {
  resetTypingWord();
  if (id == kHotkeyToggle) {
    vietnameseMode.fetch_xor(1);
    postStateChanged();
  } else if (id == kHotkeyPicker) {
    auto record = std::make_unique<FocusRecord>(captureFocus());
    postPayload(mainWindow.load(), 0, msgOpenPicker, record);
  } else if (id >= kHotkeySlotFirst && id <= kHotkeySlotLast) {
    pasteHotkeySlot(id - 10);
  }
}

}  // namespace

void runHookThread() noexcept {
  try {
    // The queue first: a quit posted as soon as the id is visible must not be lost.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hookThreadId.store(GetCurrentThreadId());
    seedKeyboardState();

    HWINEVENTHOOK focusHook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                              focusEventCallback, 0, 0, WINEVENT_OUTOFCONTEXT);
    HINSTANCE module = GetModuleHandleW(nullptr);
    HHOOK keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, module, 0);
    HHOOK mouseHook = SetWindowsHookExW(WH_MOUSE_LL, mouseProc, module, 0);
    if (!keyboardHook || !mouseHook) {
      vietnameseMode.exchange(0);
      postStateChanged();
      postNotice(L"Không cài được bộ nhận phím. Đóng ứng dụng rồi mở lại.");
    }
    RegisterHotKey(nullptr, kHotkeyPicker, kHotkeyModifiers, 'K');
    if (!RegisterHotKey(nullptr, kHotkeyToggle, kHotkeyModifiers, '0')) {
      postNotice(
          L"Ctrl+Alt+0 đang được ứng dụng khác dùng. Có thể đổi Vi/En bằng biểu tượng ở khay hệ "
          L"thống.");
    }
    for (int id = kHotkeySlotFirst; id <= kHotkeySlotLast; ++id) {
      if (!RegisterHotKey(nullptr, id, kHotkeyModifiers, static_cast<UINT>(id + 38))) {
        postNotice(L"Một phím Ctrl+Alt+1…9 đang bận. Dùng mã gõ tắt cho mẫu đó.");
      }
    }
    const UINT_PTR timer = SetTimer(nullptr, 0, kTimerMs, nullptr);

    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_HOTKEY) {
        onHotkey(static_cast<int>(msg.wParam));
      } else if (msg.message == msgPasteRequest && msg.hwnd == nullptr) {
        handlePasteRequest(takePayload<PasteRequest>(msgPasteRequest, msg.lParam));
      } else if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
        pendingPasteStep();
      } else {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }

    KillTimer(nullptr, timer);
    UnregisterHotKey(nullptr, kHotkeyToggle);
    UnregisterHotKey(nullptr, kHotkeyPicker);
    for (int id = kHotkeySlotFirst; id <= kHotkeySlotLast; ++id) UnregisterHotKey(nullptr, id);
    if (keyboardHook) UnhookWindowsHookEx(keyboardHook);
    if (mouseHook) UnhookWindowsHookEx(mouseHook);
    if (focusHook) UnhookWinEvent(focusHook);
  } catch (...) {
    // Nothing may unwind out of the thread; the program keeps running without hooks.
  }
}

}  // namespace quillmar
