#include "ui/palette.h"

namespace quillmar {
namespace {

constexpr Palette kLight{{246, 246, 250}, {247, 246, 250}, {255, 255, 255},
                         {247, 247, 251}, {229, 224, 237}, {36, 35, 50},
                         {124, 119, 139}, {238, 231, 250}, {115, 85, 199}};
constexpr Palette kDark{{25, 25, 31},    {32, 30, 40}, {36, 36, 45},
                        {44, 44, 55},    {67, 61, 81}, {238, 235, 245},
                        {169, 163, 184}, {61, 47, 88}, {162, 132, 237}};

}  // namespace

const Palette& paletteFor(bool dark) { return dark ? kDark : kLight; }

bool isSidebarButton(int id) { return (id >= 400 && id <= 404) || id == 304; }

int sidebarPage(int id) {
  if (id >= 400 && id <= 404) return id - 400;
  return id == 304 ? 5 : -1;
}

bool isPrimaryButton(int id) { return id == 1 || id == 204 || id == 306 || id == 420; }

ButtonLook buttonLook(const Palette& p, const ButtonState& s) {
  ButtonLook look{p.field, p.text, p.border, 12, false, false};
  if (isSidebarButton(s.id)) {
    const bool current = sidebarPage(s.id) == s.currentPage;
    look.fill = current ? p.accentBack : p.sidebar;
    look.text = current ? p.accent : p.text;
    look.textInset = 34;
    look.leftAligned = look.hasGlyph = true;
  } else if (isPrimaryButton(s.id)) {
    look.fill = kPrimaryFill;
    look.text = kPrimaryText;
  } else if ((s.id >= 422 && s.id <= 424 && s.id - 422 == s.memoMode) ||
             (s.id >= 501 && s.id <= 503 && s.id - 501 == s.conversionMode)) {
    look.fill = p.accentBack;
    look.text = p.accent;
  }
  if (s.pressed) look.fill = p.accentBack;
  if (s.disabled) look.text = p.muted;
  // Sidebar buttons melt into the sidebar; every other button has a border.
  look.outline = isSidebarButton(s.id) ? look.fill : p.border;
  return look;
}

wchar_t sidebarGlyph(int id) {
  switch (id) {
    case 400:
      return 0xE8F2;
    case 401:
      return 0xED14;
    case 402:
      return 0xE8D2;
    case 403:
      return 0xE74E;
    case 404:
      return 0xE713;
    case 304:
      return 0xE946;
    default:
      return 0;
  }
}

}  // namespace quillmar
