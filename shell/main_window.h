// The main window: its procedure dispatches every window message, including
// the private messages of the worker threads. UI thread only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace quillmar {

inline constexpr wchar_t kMainWindowClass[] = L"QuillmarRevuzeverarWindows";


// Registers the class and creates the hidden window with its controls; null on failure.
HWND createMainWindow(HINSTANCE instance);

// Dark theme chosen ("Appearance"/"Dark" = "1"); read at start.
inline std::atomic<uint8_t> darkMode{0};

// The window message announced when the shell restarts ("TaskbarCreated").
inline UINT taskbarCreatedMessage = 0;

}  // namespace quillmar

namespace quillmar {
// Fonts of the window; after the message loop ends.
void releaseMainWindowResources();
}  // namespace quillmar
