// What every window of the program shares with the main window: the status
// line, its controls by id and its message boxes. UI thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillmar {

// The status line below the pages (null: none); every page switch clears it.
void setStatusLine(HWND line);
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
