// One row of a window's control table, created with the font of its role and
// the control theme. Positions and sizes are at 96 DPI.
#pragma once

#include <windows.h>

#include "ui/palette.h"

namespace quillmar {

struct ControlRow {
  int id;  // 0 for labels
  const wchar_t* cls;
  const wchar_t* text;
  DWORD style;  // WS_CHILD | WS_VISIBLE are added
  int x, y, width, height;
  Role role = Role::plain;
  DWORD exStyle = 0;
};

HWND createControl(HWND parent, const ControlRow& row);

// For a dialog laid out at a DPI of its own with a font it owns: the shell's
// fonts follow the main window and are made again when it rescales.
HWND createControl(HWND parent, const ControlRow& row, int dpi, HFONT font);
// Every control of `parent` made from a row moved to its row's place at
// `dpi` and given `font`.
void layoutControls(HWND parent, int dpi, HFONT font);

// After screenDpi changed: the shell's fonts made again at the new scale,
// every control of `parent` made from a row moved to its row's place, and
// each child that had one of the shell's fonts given its new one.
void rescaleControls(HWND parent);

// The role a control was created with (Role::plain for foreign controls).
Role roleOf(HWND control);
void setRole(HWND control, Role role);

// The "selected" state the theme draws (current page, chosen mode); repaints.
bool isSelected(HWND control);
void setSelected(HWND control, bool selected);

// A glyph drawn before the text of a sidebar entry; 0 for none.
wchar_t glyphOf(HWND control);
void setGlyph(HWND control, wchar_t glyph);

}  // namespace quillmar
