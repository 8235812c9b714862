// The hook thread: low-level keyboard and mouse hooks, the focus event hook,
// the global hotkeys, the 20 ms paste timer and the paste hand-back, all
// dispatched one at a time by its message loop.
#pragma once

#include <windows.h>

#include <atomic>

namespace quillmar {

// Published at thread start; 0 before. The UI thread posts paste requests and WM_QUIT to it.
inline std::atomic<DWORD> hookThreadId{0};

// Thread body; returns after WM_QUIT.
void runHookThread() noexcept;

}  // namespace quillmar
