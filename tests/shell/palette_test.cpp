// What colours each button is drawn in, in both palettes.
#include <gtest/gtest.h>

#include <utility>

#include "ui/palette.h"

namespace quillmar {
namespace {

TEST(Palette, KnownColoursOfBothModes) {
  EXPECT_EQ(paletteFor(false).window, (Rgb{246, 246, 250}));
  EXPECT_EQ(paletteFor(true).window, (Rgb{25, 25, 31}));
  EXPECT_EQ(paletteFor(false).accent, (Rgb{115, 85, 199}));
  EXPECT_EQ(paletteFor(true).accentBack, (Rgb{61, 47, 88}));
}

TEST(Palette, ButtonLooks) {
  // Each row below runs once per palette. Most expected colours come from p, while kPrimaryFill
  // and kPrimaryText are constants and so must come out the same in light and dark.
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const Palette& p = paletteFor(dark);
    struct Case {
      const char* what;
      ButtonState state;
      Rgb fill, text, outline;
      // 34 for sidebar buttons and 12 for the others. The loop also derives the expected hasGlyph
      // from it, so a new row with a glyph needs 34 here.
      int inset;
    };
    // Selection recolours only the sidebar and choice roles: a selected primary or plain button
    // looks like an unselected one. Pressing a plain button changes its fill but keeps p.text, and
    // disabling a primary one changes its text to p.muted but keeps the fill.
    const Case cases[] = {
        {"current page", {Role::sidebar, true}, p.accentBack, p.accent, p.accentBack, 34},
        {"other page", {Role::sidebar, false}, p.sidebar, p.text, p.sidebar, 34},
        {"primary", {Role::primary}, kPrimaryFill, kPrimaryText, p.border, 12},
        {"primary selected", {Role::primary, true}, kPrimaryFill, kPrimaryText, p.border, 12},
        {"chosen mode", {Role::choice, true}, p.accentBack, p.accent, p.border, 12},
        {"other mode", {Role::choice, false}, p.field, p.text, p.border, 12},
        {"plain selected", {Role::plain, true}, p.field, p.text, p.border, 12},
        {"pressed", {Role::plain, false, true}, p.accentBack, p.text, p.border, 12},
        {"disabled primary",
         {Role::primary, false, false, true},
         kPrimaryFill,
         p.muted,
         p.border,
         12},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const ButtonLook look = buttonLook(p, c.state);
      EXPECT_EQ(look.fill, c.fill);
      EXPECT_EQ(look.text, c.text);
      EXPECT_EQ(look.outline, c.outline);
      EXPECT_EQ(look.textInset, c.inset);
      EXPECT_EQ(look.hasGlyph, c.inset == 34);
    }
  }
}

TEST(Palette, SurfaceUnderEachRole) {
  // Card and section both sit on the card surface, while primary and choice buttons count as lying
  // on the window.
  const std::pair<Role, Surface> cases[] = {
      {Role::plain, Surface::window},   {Role::window, Surface::window},
      {Role::heading, Surface::window}, {Role::list, Surface::window},
      {Role::card, Surface::card},      {Role::section, Surface::card},
      {Role::preview, Surface::field},  {Role::sidebar, Surface::sidebar},
      {Role::primary, Surface::window}, {Role::choice, Surface::window},
  };
  for (const auto& [role, surface] : cases) {
    SCOPED_TRACE(static_cast<int>(role));
    EXPECT_EQ(surfaceOf(role), surface);
  }
}

}  // namespace
}  // namespace quillmar
