// Layout lengths are given at 96 DPI and scaled with the DPI the main window
// is laid out at: its monitor's, or less when that layout would not fit the
// work area. It changes when the window moves to a monitor of another scale.
#pragma once

#include <windows.h>

namespace quillmar {

// The DPI the main window is laid out at; 96 until declareDpiAwareness.
// UI thread only.
int screenDpi();
void setScreenDpi(int dpi);
// The primary monitor's DPI at logon, which GetSystemMetrics answers for
// (the notification area's icons follow it); read at start.
int systemDpi();

// A length given at 96 DPI, at screenDpi.
int scaled(int length96);

// Per-monitor awareness (v2) where the system has it, else system-wide;
// then reads systemDpi and starts screenDpi there.
void declareDpiAwareness();

// The DPI of the monitor `window` is on; systemDpi where the system cannot tell.
int windowDpi(HWND window);

// The DPI of `monitor`; systemDpi where the system cannot tell. For a window
// of another program this, not windowDpi, is its monitor's scale: the system
// answers 96 for the windows of programs that do not follow the DPI.
int monitorDpi(HMONITOR monitor);

// The work area of the monitor that holds most of `window`.
RECT workAreaOf(HWND window);

// Borders and caption of a top-level window of `style` at `dpi` (0: the
// system's), in pixels.
SIZE borderOverhead(DWORD style, int dpi);

// The work area of the monitor that holds most of `rect`.
RECT workAreaAt(const RECT& rect);

// Moves a top-level window the least distance that puts it inside the work
// area of its monitor (its top left corner when it is larger).
void keepInsideWorkArea(HWND window);

}  // namespace quillmar
