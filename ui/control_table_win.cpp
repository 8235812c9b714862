/*
 * Creates controls from table rows and lays them out again when the scale changes. What a control
 * needs later (role, selected state, glyph, place at 96 DPI) is kept in window properties on the
 * control itself, so no separate list has to follow its lifetime. Creation stores the place, and
 * both layout functions compute from that stored value, so rounding does not build up over
 * repeated changes.
 */
#include "ui/control_table.h"

#include <cstdint>
#include <vector>

#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

// Window properties hold small values as handles; absent reads as 0.
constexpr wchar_t kRoleProp[] = L"Role";
constexpr wchar_t kSelectedProp[] = L"Selected";
constexpr wchar_t kGlyphProp[] = L"Glyph";
// The row's place at 96 DPI, four 16-bit fields, laid out again when the scale changes.
constexpr wchar_t kPlaceProp[] = L"Place96";
// Four 16-bit fields fill a 64-bit handle exactly, so a 32-bit build stops here.
static_assert(sizeof(std::uintptr_t) >= 8, "a place needs 64 bits");
// Keeps a place of all zeros distinguishable from no place.
constexpr int kPlaceBias = 0x4000;

std::uintptr_t prop(HWND control, const wchar_t* name) {
  return reinterpret_cast<std::uintptr_t>(GetPropW(control, name));
}

// Zero is stored by removing the property, which prop then reads back as 0.
void setProp(HWND control, const wchar_t* name, std::uintptr_t value) {
  if (value == 0)
    RemovePropW(control, name);
  else
    SetPropW(control, name, reinterpret_cast<HANDLE>(value));
}

// Packs x into the highest field and height into the lowest. The bias also carries negative
// positions: 10 is stored as 0x400A and -1 as 0x3FFF. Values must lie between -16384 and 49151 to
// survive the 16 bits.
std::uintptr_t packPlace(const ControlRow& row) {
  std::uintptr_t packed = 0;
  for (int value : {row.x, row.y, row.width, row.height})
    packed = (packed << 16) | static_cast<std::uint16_t>(value + kPlaceBias);
  return packed;
}

RECT unpackPlace(std::uintptr_t packed) {
  int v[4] = {};
  // Takes the fields from the low end, so it fills height first and x last. Removing the bias
  // turns 0x400A back into 10.
  for (int i = 3; i >= 0; --i, packed >>= 16) v[i] = static_cast<int>(packed & 0xFFFF) - kPlaceBias;
  return {v[0], v[1], v[2], v[3]};  // x, y, width, height
}

HFONT fontFor(Role role) {
  if (role == Role::heading) return headingFont();
  if (role == Role::section) return sectionFont();
  return baseFont();
}

}  // namespace

// The font belongs to the shell, so such a control needs rescaleControls when the scale changes.
HWND createControl(HWND parent, const ControlRow& row) {
  return createControl(parent, row, screenDpi(), fontFor(row.role));
}

HWND createControl(HWND parent, const ControlRow& row, int dpi, HFONT font) {
  // For a child window the menu parameter carries the control's id. MulDiv rounds to the nearest
  // pixel: 10 at 144 DPI becomes 15.
  HWND control = CreateWindowExW(
      row.exStyle, row.cls, row.text, row.style | WS_CHILD | WS_VISIBLE, MulDiv(row.x, dpi, 96),
      MulDiv(row.y, dpi, 96), MulDiv(row.width, dpi, 96), MulDiv(row.height, dpi, 96), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  // Role and place are set before the theme is applied, so they can already be read from the
  // control by then.
  setRole(control, row.role);
  setProp(control, kPlaceProp, packPlace(row));
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  applyControlTheme(control);
  return control;
}

// Visits direct children only. One without a stored place stays where it is but still gets the
// font, which the caller must keep alive while the controls use it.
void layoutControls(HWND parent, int dpi, HFONT font) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (const std::uintptr_t packed = prop(child, kPlaceProp)) {
      const RECT place = unpackPlace(packed);
      // The RECT holds width and height in right and bottom, so they are scaled directly, without
      // subtracting left and top.
      SetWindowPos(child, nullptr, MulDiv(place.left, dpi, 96), MulDiv(place.top, dpi, 96),
                   MulDiv(place.right, dpi, 96), MulDiv(place.bottom, dpi, 96),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  InvalidateRect(parent, nullptr, TRUE);
}

// Works in two passes around createFonts: the first notes which shell font each child uses, the
// second moves the children and hands out the replacements.
void rescaleControls(HWND parent) {
  enum class Font { other, base, heading, section };
  struct Control {
    HWND window;
    Font font;
  };
  std::vector<Control> controls;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Must run before createFonts, because a control's font can be recognised only by comparing
    // its handle with the current ones.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    controls.push_back({child, font == baseFont()      ? Font::base
                               : font == headingFont() ? Font::heading
                               : font == sectionFont() ? Font::section
                                                       : Font::other});
  }
  createFonts();  // at the new scale; the old ones are gone, so each control gets its new one
  for (const Control& c : controls) {
    if (const std::uintptr_t packed = prop(c.window, kPlaceProp)) {
      const RECT place = unpackPlace(packed);
      SetWindowPos(c.window, nullptr, scaled(place.left), scaled(place.top), scaled(place.right),
                   scaled(place.bottom), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const HFONT font = c.font == Font::base      ? baseFont()
                       : c.font == Font::heading ? headingFont()
                       : c.font == Font::section ? sectionFont()
                                                 : nullptr;
    // Null stands for a font that is not the shell's; such a control keeps it.
    if (font) SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

Role roleOf(HWND control) { return static_cast<Role>(prop(control, kRoleProp)); }

void setRole(HWND control, Role role) {
  setProp(control, kRoleProp, static_cast<std::uintptr_t>(role));
}

bool isSelected(HWND control) { return prop(control, kSelectedProp) != 0; }

void setSelected(HWND control, bool selected) {
  // Setting the same state again causes no repaint.
  if (!control || isSelected(control) == selected) return;
  setProp(control, kSelectedProp, selected ? 1 : 0);
  InvalidateRect(control, nullptr, TRUE);
}

wchar_t glyphOf(HWND control) { return static_cast<wchar_t>(prop(control, kGlyphProp)); }

// Unlike setSelected this does not repaint; 0 removes the glyph.
void setGlyph(HWND control, wchar_t glyph) { setProp(control, kGlyphProp, glyph); }

}  // namespace quillmar
