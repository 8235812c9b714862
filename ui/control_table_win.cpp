#include "ui/control_table.h"

#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

// Window properties hold small values as handles; absent reads as 0.
constexpr wchar_t kRoleProp[] = L"Role";
constexpr wchar_t kSelectedProp[] = L"Selected";
constexpr wchar_t kGlyphProp[] = L"Glyph";

std::uintptr_t prop(HWND control, const wchar_t* name) {
  return reinterpret_cast<std::uintptr_t>(GetPropW(control, name));
}

void setProp(HWND control, const wchar_t* name, std::uintptr_t value) {
  if (value == 0)
    RemovePropW(control, name);
  else
    SetPropW(control, name, reinterpret_cast<HANDLE>(value));
}

HFONT fontFor(Role role) {
  if (role == Role::heading) return headingFont();
  if (role == Role::section) return sectionFont();
  return baseFont();
}

}  // namespace

HWND createControl(HWND parent, const ControlRow& row) {
  HWND control = CreateWindowExW(
      row.exStyle, row.cls, row.text, row.style | WS_CHILD | WS_VISIBLE, scaled(row.x),
      scaled(row.y), scaled(row.width), scaled(row.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  setRole(control, row.role);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(row.role)), TRUE);
  applyControlTheme(control);
  return control;
}

Role roleOf(HWND control) { return static_cast<Role>(prop(control, kRoleProp)); }

void setRole(HWND control, Role role) {
  setProp(control, kRoleProp, static_cast<std::uintptr_t>(role));
}

bool isSelected(HWND control) { return prop(control, kSelectedProp) != 0; }

void setSelected(HWND control, bool selected) {
  if (!control || isSelected(control) == selected) return;
  setProp(control, kSelectedProp, selected ? 1 : 0);
  InvalidateRect(control, nullptr, TRUE);
}

wchar_t glyphOf(HWND control) { return static_cast<wchar_t>(prop(control, kGlyphProp)); }

void setGlyph(HWND control, wchar_t glyph) { setProp(control, kGlyphProp, glyph); }

}  // namespace quillmar
