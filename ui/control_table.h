// One row of a window's control table, created with the base font and the
// control theme. Positions and sizes are at 96 DPI.
#pragma once

#include <windows.h>

namespace quillmar {

struct ControlRow {
  int id;  // 0 for labels
  const wchar_t* cls;
  const wchar_t* text;
  DWORD style;  // WS_CHILD | WS_VISIBLE are added
  int x, y, width, height;
};

HWND createControl(HWND parent, const ControlRow& row);

}  // namespace quillmar
