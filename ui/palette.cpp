/*
 * Holds the light and dark colours and picks from them by a control's role and state, with no
 * system calls and no state of its own.
 */
#include "ui/palette.h"

namespace quillmar {
namespace {

// Values are positional, in the order of Palette's fields; reordering that struct would silently
// swap colours here.
constexpr Palette kLight{{246, 246, 250}, {247, 246, 250}, {255, 255, 255},
                         {247, 247, 251}, {229, 224, 237}, {36, 35, 50},
                         {124, 119, 139}, {238, 231, 250}, {115, 85, 199}};
constexpr Palette kDark{{25, 25, 31},    {32, 30, 40}, {36, 36, 45},
                        {44, 44, 55},    {67, 61, 81}, {238, 235, 245},
                        {169, 163, 184}, {61, 47, 88}, {162, 132, 237}};

}  // namespace

const Palette& paletteFor(bool dark) { return dark ? kDark : kLight; }

Surface surfaceOf(Role role) {
  switch (role) {
    case Role::card:
    case Role::section:
      return Surface::card;
    case Role::preview:
      return Surface::field;
    case Role::sidebar:
      return Surface::sidebar;
    // Headings and window labels end here, and so do the roles of buttons and lists.
    default:
      return Surface::window;
  }
}

ButtonLook buttonLook(const Palette& p, const ButtonState& s) {
  ButtonLook look{p.field, p.text, p.border, 12, false, false};
  if (s.role == Role::sidebar) {
    look.fill = s.selected ? p.accentBack : p.sidebar;
    look.text = s.selected ? p.accent : p.text;
    look.textInset = 34;
    look.leftAligned = look.hasGlyph = true;
  } else if (s.role == Role::primary) {
    look.fill = kPrimaryFill;
    look.text = kPrimaryText;
  } else if (s.role == Role::choice && s.selected) {
    look.fill = p.accentBack;
    look.text = p.accent;
  }
  // These tests come after the role's colours and override them: a disabled primary button keeps
  // kPrimaryFill but gets muted text. The outline follows last, since a sidebar button copies its
  // final fill.
  if (s.pressed) look.fill = p.accentBack;
  if (s.disabled) look.text = p.muted;
  // Sidebar buttons melt into the sidebar; every other button has a border.
  look.outline = s.role == Role::sidebar ? look.fill : p.border;
  return look;
}

}  // namespace quillmar
