// The two palettes of the window theme and what colours a button is drawn in.
// Platform-free: the Win32 theme turns these into brushes and pens.
#pragma once

#include <cstdint>

namespace quillmar {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Palette {
  Rgb window;      // window background, unselected list items, title bar
  Rgb sidebar;     // sidebar and its unselected buttons
  Rgb card;        // cards and statics marked "Card"
  Rgb field;       // edits, lists, ordinary buttons, edit frames
  Rgb border;      // outlines, sidebar divider
  Rgb text;        // normal text, title-bar text
  Rgb muted;       // disabled text, second list lines, empty-list text
  Rgb accentBack;  // current page button, selected memo mode, pressed, selected item
  Rgb accent;      // text on accentBack
};

inline constexpr Rgb kPrimaryFill{115, 85, 199};  // primary buttons in both modes
inline constexpr Rgb kPrimaryText{255, 255, 255};

const Palette& paletteFor(bool dark);

// Sidebar page buttons: 400-404 are pages 0-4, 304 is page 5.
bool isSidebarButton(int id);
int sidebarPage(int id);       // -1 for other ids
bool isPrimaryButton(int id);  // 1 (form OK), 204, 306, 420

struct ButtonLook {
  Rgb fill;
  Rgb text;
  Rgb outline;
  int textInset;  // left inset of the text rectangle at 96 DPI: room for the glyph on the sidebar
  bool leftAligned;
  bool hasGlyph;
};

struct ButtonState {
  int id = 0;
  int currentPage = 0;
  int memoMode = 0;        // 0..2: the QR page's selected memo button is 422 + memoMode
  int conversionMode = 2;  // 0..2: the text tool's selected mode button is 501 + mode
  bool pressed = false;
  bool disabled = false;
};

ButtonLook buttonLook(const Palette& palette, const ButtonState& state);

// The sidebar glyph (Segoe MDL2 Assets) of a page button; 0 for other ids.
wchar_t sidebarGlyph(int id);

}  // namespace quillmar
