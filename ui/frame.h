// What every page shares with the main window frame: the current page, the
// status line and access to the frame's controls by id. UI thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillmar {

// 0 templates, 1 QR account, 2 text tool, 3 backup, 4 typing settings, 5 application.
inline int currentPage = 0;
// The QR page's memo mode (0 random, 1 fixed, 2 empty) and the text tool's
// conversion mode (0 upper, 1 lower, 2 strip).
inline int qrMemoMode = 0;
inline int conversionMode = 2;

// The status line below the pages; every page switch clears it.
inline HWND statusLine = nullptr;
void setStatus(std::wstring_view text);

// A control of the main window by its id (null before the window exists).
HWND mainControl(int id);
std::wstring controlText(int id);
void setControlText(int id, std::wstring_view text);

// A message box owned by the main window; returns the button chosen. Every
// box of the shell goes through here, so that the open ones are counted.
int askUser(std::wstring_view text, std::wstring_view caption, UINT flags);

// True while a form dialog, the picker or a modal box of the program is on
// screen (counted boxes, or anything that disabled the main window, such as
// an error box or a file dialog). Requests that would open a picker or a
// fill-in meanwhile are dropped: the box's answer may act on what it asked
// about only if nothing changed under it.
bool modalUiOpen();

}  // namespace quillmar
