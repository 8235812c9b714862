// The tray icon: Vi or En drawn at run time, its tip, and its menu. UI thread only.
#pragma once

#include <windows.h>

#include <string_view>

#include "base/owners_win.h"

namespace quillmar {

// A new square icon of `size` pixels showing "Vi" or "En", underlined when a
// rule per application chose the mode; empty on failure.
ScopedIcon makeModeIcon(bool vietnamese, int size, bool byRule = false);
// The notification area's icon size (the small-icon size at the screen DPI).
int trayIconSize();

// Adds the icon (start-up and after "TaskbarCreated"). When the shell refuses
// it (no taskbar yet at logon), a timer tries again until it takes it.
void addTrayIcon(HWND mainWindow, bool startUp);
// Redraws icon and tip for the current mode and options; updates the "Vi / En" button.
void refreshTrayIcon();
void removeTrayIcon();
// Toggles Vietnamese mode from the UI (tray click, menu, button).
void toggleModeFromUi();
void showTrayMenu();
// A notice that never takes the foreground: a tray balloon (the status line
// while the icon is not shown).
void showQuietNotice(std::wstring_view text);

// The "Vi / En" button that refreshTrayIcon labels, when the window has one.
void setModeButton(HWND button);

// The mode the icon showed at its last refresh (at start-up: the mode then).
bool trayShowsVietnamese();
// A balloon from the icon (title up to 63, text up to 255 units; longer is
// cut). False when the shell has not taken the icon or refused the balloon.
bool showTrayBalloon(const wchar_t* title, const wchar_t* text);

}  // namespace quillmar
