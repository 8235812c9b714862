// The tray icon: Vi or En drawn at run time, its tip, and its menu. UI thread only.
#pragma once

#include <windows.h>

namespace quillmar {

// A new 32 x 32 icon showing "Vi" or "En"; the caller owns it.
HICON makeModeIcon(bool vietnamese);

// Adds the icon (start-up and after "TaskbarCreated").
void addTrayIcon(HWND mainWindow, bool startUp);
// Redraws icon and tip for the current mode and options; updates the "Vi / En" button.
void refreshTrayIcon();
void removeTrayIcon();
// Toggles Vietnamese mode from the UI (tray click, menu, button).
void toggleModeFromUi();
void showTrayMenu();

// The "Vi / En" button, when the window has one.
inline HWND modeButton = nullptr;

}  // namespace quillmar
