// The hook thread: low-level keyboard and mouse hooks, the focus event hook,
// the global hotkeys, the 20 ms paste timer and the paste hand-back, all
// dispatched one at a time by its message loop.
#pragma once

#include <windows.h>

#include "state/shared_state.h"

namespace quillmar {

// Thread body. A WM_QUIT ends it only once runFlag is cleared (the program's
// own shutdown clears it before posting the quit); one from another program is
// ignored. Sets hookThreadEnded (state/shared_state.h) before it returns.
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
