// What colours each button is drawn in, in both palettes.
#include <gtest/gtest.h>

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
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const Palette& p = paletteFor(dark);
    struct Case {
      ButtonState state;
      Rgb fill, text, outline;
      int inset;
    };
    const Case cases[] = {
        {{400, 0, 0, 2}, p.accentBack, p.accent, p.accentBack, 34},  // current page
        {{304, 5, 0, 2}, p.accentBack, p.accent, p.accentBack, 34},  // 304 is page 5
        {{401, 0, 0, 2}, p.sidebar, p.text, p.sidebar, 34},
        {{204, 0, 0, 2}, kPrimaryFill, kPrimaryText, p.border, 12},
        {{1, 0, 0, 2}, kPrimaryFill, kPrimaryText, p.border, 12},  // the form's OK
        {{423, 1, 1, 2}, p.accentBack, p.accent, p.border, 12},    // selected memo mode
        {{422, 1, 1, 2}, p.field, p.text, p.border, 12},
        {{503, 2, 0, 2}, p.accentBack, p.accent, p.border, 12},  // selected conversion
        {{501, 2, 0, 2}, p.field, p.text, p.border, 12},
        {{505, 2, 0, 2, true}, p.accentBack, p.text, p.border, 12},          // pressed
        {{204, 0, 0, 2, false, true}, kPrimaryFill, p.muted, p.border, 12},  // disabled
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.state.id);
      const ButtonLook look = buttonLook(p, c.state);
      EXPECT_EQ(look.fill, c.fill);
      EXPECT_EQ(look.text, c.text);
      EXPECT_EQ(look.outline, c.outline);
      EXPECT_EQ(look.textInset, c.inset);
      EXPECT_EQ(look.hasGlyph, c.inset == 34);
    }
  }
}

TEST(Palette, SidebarGlyphs) {
  EXPECT_EQ(sidebarGlyph(400), 0xE8F2);
  EXPECT_EQ(sidebarGlyph(304), 0xE946);
  EXPECT_EQ(sidebarGlyph(204), 0);
  EXPECT_EQ(sidebarPage(304), 5);
  EXPECT_EQ(sidebarPage(403), 3);
  EXPECT_EQ(sidebarPage(405), -1);
}

}  // namespace
}  // namespace quillmar
