#include "ui/control_table.h"

#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {

HWND createControl(HWND parent, const ControlRow& row) {
  HWND control = CreateWindowExW(
      0, row.cls, row.text, row.style | WS_CHILD | WS_VISIBLE, scaled(row.x), scaled(row.y),
      scaled(row.width), scaled(row.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(baseFont()), TRUE);
  applyControlTheme(control);
  return control;
}

}  // namespace quillmar
