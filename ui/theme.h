// The light and dark look drawn over standard controls: palette brushes,
// control colours, owner-drawn buttons, rounded cards and frames, fonts.
// UI thread only.
#pragma once

#include <windows.h>

#include "base/owners_win.h"
#include "ui/palette.h"

namespace quillmar {

// The dark look, or the light one; the shell sets it from the settings at
// start and when the theme button is pressed. Light until set.
void setDarkTheme(bool dark);
bool darkTheme();

const Palette& currentPalette();
COLORREF colorOf(Rgb rgb);

// Palette and the four brushes (window, field, sidebar, card) for darkTheme;
// the brushes are rebuilt each time.
void buildPalette();
HBRUSH windowBrush();
HBRUSH sidebarBrush();

// The shell's fonts: base "Segoe UI" 13, heading 24/600, section 15/600 (at 96 DPI).
void createFonts();
void releaseTheme();  // fonts and brushes, at exit
HFONT baseFont();
HFONT headingFont();
HFONT sectionFont();
// The base font at `dpi`, for a window that lays itself out at its own DPI.
ScopedFont makeBaseFont(int dpi);

// Dark title bar and caption colours of a top-level window.
void applyTitleBarTheme(HWND window);
// Push buttons become owner-drawn; other controls get the mode's system theme.
void applyControlTheme(HWND control);
// Palette, title bar and every child of `main`.
void applyTheme(HWND main);

// Seen first by the main window and the form procedures: background, control
// colours and owner-drawn buttons. True when handled, with *result set.
bool themeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Rounded rectangle at client coordinates given at 96 DPI (scaled here).
void roundRect96(HDC dc, RECT rect96, Rgb fill, Rgb outline, int radius96);
// The same with pixel coordinates and a radius in pixels.
void roundRectPx(HDC dc, const RECT& rect, Rgb fill, Rgb outline, int radius);

}  // namespace quillmar
