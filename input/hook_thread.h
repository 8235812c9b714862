// The hook thread: low-level keyboard and mouse hooks, the focus event hook,
// the global hotkeys, the 20 ms paste timer and the paste hand-back, all
// dispatched one at a time by its message loop.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "state/shared_state.h"

namespace quillmar {

// Set as the thread body returns. Any program can post WM_QUIT to the thread,
// and an error can end it: while runFlag is set the UI thread starts it again.
inline std::atomic<uint8_t> hookThreadEnded{0};

// GetTickCount stored by every keyboard and mouse hook callback, and when the
// hooks are installed; the watchdog compares it with GetLastInputInfo.
inline std::atomic<DWORD> lastHookedInputTick{0};

// Thread body. A WM_QUIT ends it only once runFlag is cleared (the program's
// own shutdown clears it before posting the quit); one from another program is
// ignored. Sets hookThreadEnded before it returns.
void runHookThread() noexcept;

// UI thread, on a timer: when the system saw input that no hook callback saw,
// asks the hook thread to install its hooks and hotkeys again (the mode is
// kept). True when it asked.
bool reinstallHooksIfMissedInput();

// Asks the hook thread to install its hooks and hotkeys again on its next
// timer tick.
void requestHookReinstall();

// Test builds only: the hook thread removes its keyboard hook on its next
// timer tick, as Windows does with a hook that timed out.
void dropKeyboardHookForTest();

}  // namespace quillmar
