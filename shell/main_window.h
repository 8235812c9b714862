// The main window: its procedure dispatches every window message, including
// the private messages of the worker threads. UI thread only.
#pragma once

#include <windows.h>

namespace quillmar {

inline constexpr wchar_t kMainWindowClass[] = L"QuillmarRevuzeverarWindows";
inline constexpr wchar_t kMainWindowTitle[] = L"Quillmar Revuzeverar • Windows Beta 0.6.0";

// Registers the class and creates the hidden window with its controls; null on failure.
HWND createMainWindow(HINSTANCE instance);

// The window message announced when the shell restarts ("TaskbarCreated").
inline UINT taskbarCreatedMessage = 0;

}  // namespace quillmar

namespace quillmar {
// Fonts of the window; after the message loop ends.
void releaseMainWindowResources();
}  // namespace quillmar
