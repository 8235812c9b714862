// The main window: sidebar, six pages, status line; its procedure dispatches
// every window message, including the private messages of the worker threads.
// UI thread only.
#pragma once

#include <windows.h>

namespace quillmar {

inline constexpr wchar_t kMainWindowClass[] = L"QuillmarRevuzeverarWindows";
// Posted by another program (the installer, before it replaces the exe): end
// as the tray menu's "Thoát" does, without its question. Unsaved edits still
// get their page's question; while a dialog or box is open the program stays.
inline constexpr UINT msgExitRequest = 0x8020;

// Registers the class and creates the hidden window with every control of
// every page, the list filled and the first listed template in the editor,
// themed. Null on failure (the cause goes to the debugger output).
HWND createMainWindow(HINSTANCE instance);

void switchPage(int page);
// True when the current page may be left (its unsaved-changes question).
bool pageLeaveCheck();

// Fonts and brushes of the window; after the message loop ends.
void releaseMainWindowResources();

}  // namespace quillmar
