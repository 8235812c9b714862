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

// What a control is. Rows declare it; the theme paints by role and by the
// control's "selected" state, never by id.
enum class Role : std::uint8_t {
  plain,    // ordinary button, edit or list: field colours
  window,   // a label on the window background
  card,     // a label on a card
  section,  // a card's section title (section font)
  heading,  // a heading (heading font) on the window background
  preview,  // a label inside a field well
  list,     // a list drawn on the window background
  sidebar,  // a sidebar label or page button (with a glyph)
  primary,  // the main action of a page or form
  choice,   // one of a group of buttons; the selected one is highlighted
};

// What lies under a label, as the frame paints it.
enum class Surface : std::uint8_t { window, card, field, sidebar };
Surface surfaceOf(Role role);

struct ButtonLook {
  Rgb fill;
  Rgb text;
  Rgb outline;
  int textInset;  // left inset of the text rectangle at 96 DPI: room for the glyph on the sidebar
  bool leftAligned;
  bool hasGlyph;
};

struct ButtonState {
  Role role = Role::plain;
  bool selected = false;  // current page (sidebar), chosen mode (choice)
  bool pressed = false;
  bool disabled = false;
};

ButtonLook buttonLook(const Palette& palette, const ButtonState& state);

}  // namespace quillmar
