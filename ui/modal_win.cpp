/*
 * Registers modal window classes, fights for the foreground and runs the modal loop. runModal
 * marks the form open, disables the owner, shows the window through bringToForeground and pumps
 * messages until `done` holds, then undoes these in a fixed order. The steps for gaining the
 * foreground are chosen by nextForegroundStep; only their system calls are here.
 */
#include "ui/modal_win.h"

#include "state/shared_state.h"
#include "ui/foreground.h"
#include "base/owners_win.h"

namespace quillmar {

bool registerModalClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered counts as success and keeps its first procedure; the `proc` passed
  // now is ignored.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

bool bringToForeground(HWND window, bool ours) {
  const DWORD self = GetCurrentThreadId();
  ForegroundStep step = ForegroundStep::none;
  // The foreground window is read again each round, and each step leads to a later one, so the
  // loop ends. An own window that is refused throughout goes request, attachedRequest, raise,
  // done.
  for (;;) {
    const HWND front = GetForegroundWindow();
    const DWORD frontThread = front ? GetWindowThreadProcessId(front, nullptr) : 0;
    step = nextForegroundStep(step, {front == window, frontThread != 0 && frontThread != self, ours,
                                     front != nullptr && IsHungAppWindow(front) != FALSE});
    switch (step) {
      case ForegroundStep::request:
        SetForegroundWindow(window);
        break;
      case ForegroundStep::attachedRequest:
        // Sharing the foreground thread's input state lets this thread
        // activate a window as if it had received the last input itself.
        if (AttachThreadInput(self, frontThread, TRUE)) {
          BringWindowToTop(window);
          SetForegroundWindow(window);
          AttachThreadInput(self, frontThread, FALSE);
        }
        break;
      case ForegroundStep::raise: {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        FLASHWINFO flash{sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
        break;
      }
      case ForegroundStep::none:
      case ForegroundStep::done:
        return front == window;
    }
  }
}

bool runModal(HWND window, HWND owner, HWND focus, const std::function<bool()>& done,
              const std::function<bool(const MSG&)>& takeMessage) {
  modalFormOpen.exchange(1);
  ScopedDisable ownerDisabled(owner);
  ShowWindow(window, SW_SHOW);
  bringToForeground(window, true);
  if (focus) SetFocus(focus);

  MSG msg{};
  bool quit = false;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop, but only the quit is
    // posted again.
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    if (takeMessage && takeMessage(msg)) continue;
    // True means the message was handled here, as Tab, Enter and Esc are; dispatching it again
    // would process it twice.
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // The owner's state back before the window goes, so that activation
  // returns to it rather than to some other program.
  ownerDisabled.restore();
  DestroyWindow(window);
  modalFormOpen.exchange(0);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return !quit;
}

}  // namespace quillmar
