// How the frame builds pages: every page control is a direct child of the
// main window, listed under its page and shown only while that page is.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/control_table.h"

namespace quillmar {

inline constexpr int kPageCount = 6;

// Creates the control and lists it under `page`; controls of pages other
// than 0 start hidden; labels without a role of their own get Role::card.
HWND addPageControl(int page, const ControlRow& row);
// A card label across the page (x 234, width 610).
HWND addPageLabel(int page, const wchar_t* text, int y, int height);
const std::vector<HWND>& pageControls(int page);

// Builders, in creation (= Tab) order.
void buildTemplatePage(HWND main);
void buildQrPageControls(HWND main);
void buildTextToolPage(HWND main);
void buildBackupPage(HWND main);
void buildSettingsPages(HWND main);

// The text tool: recompute the result, copy it.
void convertSourceText();
void copyConvertedText();

// Typing options and start with Windows.
void refreshSettingsTexts();
bool isStartWithWindowsOn();
void toggleStartWithWindows();

}  // namespace quillmar
