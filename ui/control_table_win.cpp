#include "ui/control_table.h"

#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {

HWND createControl(HWND parent, const ControlSpec& spec) {
  HWND control = CreateWindowExW(
      0, spec.cls, spec.text, spec.style | WS_CHILD | WS_VISIBLE, scaled(spec.x), scaled(spec.y),
      scaled(spec.width), scaled(spec.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(baseFont()), TRUE);
  applyControlTheme(control);
  return control;
}

}  // namespace quillmar
