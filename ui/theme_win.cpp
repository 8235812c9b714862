/*
 * Turns the dark flag into a palette, four brushes and the fonts, and paints standard controls
 * with them. buildPalette refreshes the colours and brushes, applyTheme then restyles the title
 * bar and the child controls, and themeMessage answers their painting messages from the same
 * file-level state. Brushes and fonts that do not exist yet are made when first asked for.
 * Changing the flag alone repaints nothing: the new colours appear once buildPalette has run,
 * which applyTheme does first.
 */
#include "ui/theme.h"

#include <windows.h>

#include <dwmapi.h>
#include <uxtheme.h>

#include <cstdint>
#include <string>

#include "base/owners_win.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/title_bar.h"

namespace quillmar {
namespace {

constexpr wchar_t kGlyphFont[] = L"Segoe MDL2 Assets";

bool dark = false;
// Starts as the light palette, in step with `dark`, so currentPalette has a usable answer before
// any brush exists.
Palette palette = paletteFor(false);
ScopedBrush brushWindow, brushField, brushSidebar, brushCard;
ScopedFont fontBase, fontHeading, fontSection;

HFONT makeFontAt(int height96, int weight, const wchar_t* face, int dpi) {
  // A negative height asks GDI for the character height without the internal leading. Height 13 at
  // 144 DPI gives MulDiv(13, 144, 96) = 20, so -20 is passed.
  return CreateFontW(-MulDiv(height96, dpi, 96), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH, face);
}

HFONT makeFont(int height96, int weight, const wchar_t* face) {
  return makeFontAt(height96, weight, face, screenDpi());
}

void ensurePalette() {
  // The window brush stands for all four, because buildPalette and releaseTheme handle them
  // together.
  if (!brushWindow) buildPalette();
}

HBRUSH surfaceBrush(Surface surface) {
  switch (surface) {
    case Surface::card:
      return brushCard.get();
    case Surface::field:
      return brushField.get();
    case Surface::sidebar:
      return brushSidebar.get();
    default:
      return brushWindow.get();
  }
}

Rgb surfaceColor(Surface surface) {
  switch (surface) {
    case Surface::card:
      return palette.card;
    case Surface::field:
      return palette.field;
    case Surface::sidebar:
      return palette.sidebar;
    default:
      return palette.window;
  }
}

// A static, a read-only edit or a button: its background is the surface its
// role puts it on; a field well is opaque.
LRESULT colorStatic(HWND control, HDC dc) {
  const Surface surface = surfaceOf(roleOf(control));
  SetTextColor(dc, colorOf(palette.text));
  SetBkColor(dc, colorOf(surfaceColor(surface)));
  // An opaque background makes GDI fill the cells behind the letters with the colour just set;
  // elsewhere the returned brush shows through.
  SetBkMode(dc, surface == Surface::field ? OPAQUE : TRANSPARENT);
  // Windows does not delete a brush returned from a control colour message, so ownership stays
  // with the scoped brushes here.
  return reinterpret_cast<LRESULT>(surfaceBrush(surface));
}

LRESULT colorEdit(HWND control, HDC dc) {
  SetTextColor(dc, colorOf(palette.text));
  // Lists sit directly on the window colour; other controls that reach this function get the field
  // colour.
  if (roleOf(control) == Role::list) {
    SetBkColor(dc, colorOf(palette.window));
    return reinterpret_cast<LRESULT>(brushWindow.get());
  }
  SetBkColor(dc, colorOf(palette.field));
  SetBkMode(dc, OPAQUE);
  return reinterpret_cast<LRESULT>(brushField.get());
}

int CALLBACK noteFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 ends the enumeration at the first match, since one is enough.
  return 0;
}

// The glyph font ships with Windows 10 and 11; elsewhere (Wine) a glyph would
// be an empty box, so a dot marks the entry instead.
bool glyphFontInstalled() {
  // Looked up once per process; a font installed later is not noticed until a restart.
  static const bool installed = [] {
    LOGFONTW wanted{};
    // DEFAULT_CHARSET lets the face name match in whatever character set the font declares.
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(wanted.lfFaceName, kGlyphFont);
    bool found = false;
    const ScopedWindowDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &wanted, noteFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
  }();
  return installed;
}

void drawGlyph(HDC dc, const RECT& item, wchar_t glyph, Rgb color) {
  // The glyph gets a column from 10 to 28 units after the left edge, as tall as the button, so
  // that centring works in both directions.
  const RECT box{item.left + scaled(10), item.top, item.left + scaled(28), item.bottom};
  if (glyphFontInstalled()) {
    // The font is declared before its selection, so it outlives it: a font should not be deleted
    // while a device context still uses it.
    ScopedFont glyphFont(makeFont(16, FW_NORMAL, kGlyphFont));
    ScopedSelect selectGlyph(dc, glyphFont.get());
    RECT rect = box;
    const wchar_t text[2] = {glyph, 0};
    DrawTextW(dc, text, 1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    return;
  }
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const int r = scaled(3);
  // The corner ellipse is as wide as the whole box, which turns the rectangle into a circle: with
  // r = 3 both measure 6 pixels.
  roundRectPx(dc, {cx - r, cy - r, cx + r, cy + r}, color, color, 2 * r);
}

void drawButton(const DRAWITEMSTRUCT& item) {
  ButtonState state;
  state.role = roleOf(item.hwndItem);
  state.selected = isSelected(item.hwndItem);
  state.pressed = (item.itemState & ODS_SELECTED) != 0;
  state.disabled = (item.itemState & ODS_DISABLED) != 0;
  const ButtonLook look = buttonLook(palette, state);

  HDC dc = item.hDC;
  // The face goes first, since the glyph, the caption and the focus mark are drawn over it.
  roundRectPx(dc, item.rcItem, look.fill, look.outline, scaled(8));

  RECT textRect = item.rcItem;
  textRect.left += scaled(look.textInset);
  textRect.right -= scaled(8);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colorOf(look.text));
  if (look.hasGlyph) {
    // A glyph of 0 means that the button has none, and only the caption is drawn.
    if (const wchar_t glyph = glyphOf(item.hwndItem)) drawGlyph(dc, item.rcItem, glyph, look.text);
  }
  // Holds 200 characters and the terminator; a longer caption is cut here, before DrawTextW
  // decides on an ellipsis.
  wchar_t text[201] = {};
  GetWindowTextW(item.hwndItem, text, 201);
  // A dialog at a DPI of its own gave its buttons its own font.
  const auto own = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  ScopedSelect selectFont(dc, own ? own : baseFont());
  DrawTextW(dc, text, -1, &textRect,
            DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER |
                (look.leftAligned ? DT_LEFT : DT_CENTER));
  // ODS_NOFOCUSRECT is set while Windows hides keyboard cues, for instance until the user
  // navigates with the keyboard.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = textRect;
    InflateRect(&focus, -2, -3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace

// Stores the flag only; palette, brushes and windows keep the old look until applyTheme or
// buildPalette runs.
void setDarkTheme(bool on) { dark = on; }
bool darkTheme() { return dark; }

const Palette& currentPalette() { return palette; }

COLORREF colorOf(Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

void buildPalette() {
  // The palette must change first, as the brushes below take their colours from it. Brush handles
  // fetched earlier should not be kept across this call.
  palette = paletteFor(dark);
  brushWindow.reset(CreateSolidBrush(colorOf(palette.window)));
  brushField.reset(CreateSolidBrush(colorOf(palette.field)));
  brushSidebar.reset(CreateSolidBrush(colorOf(palette.sidebar)));
  brushCard.reset(CreateSolidBrush(colorOf(palette.card)));
}

HBRUSH windowBrush() { return ensurePalette(), brushWindow.get(); }
HBRUSH sidebarBrush() { return ensurePalette(), brushSidebar.get(); }

void createFonts() {
  // Sizes follow the screen's DPI at the time of the call; a window with a DPI of its own uses
  // makeBaseFont.
  fontBase.reset(makeFont(13, FW_NORMAL, L"Segoe UI"));
  fontHeading.reset(makeFont(24, 600, L"Segoe UI"));
  fontSection.reset(makeFont(15, 600, L"Segoe UI"));
}

void releaseTheme() {
  // Asking for a font or a brush after this creates them again, so it belongs after the last
  // painting.
  fontBase.reset();
  fontHeading.reset();
  fontSection.reset();
  brushWindow.reset();
  brushField.reset();
  brushSidebar.reset();
  brushCard.reset();
}

HFONT baseFont() {
  if (!fontBase) createFonts();
  return fontBase.get();
}
HFONT headingFont() {
  if (!fontHeading) createFonts();
  return fontHeading.get();
}
HFONT sectionFont() {
  if (!fontSection) createFonts();
  return fontSection.get();
}

ScopedFont makeBaseFont(int dpi) {
  return ScopedFont(makeFontAt(13, FW_NORMAL, L"Segoe UI", dpi));
}

std::uint32_t runningWindowsBuild() {
  // GetVersionEx answers what the manifest allows; ntdll is in every process already.
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto rtlGetVersion = reinterpret_cast<GetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  // The structure's size must be filled in before the call, as the function uses it to tell which
  // layout it was given.
  info.dwOSVersionInfoSize = sizeof(info);
  // Build 0 stands for unknown, and immersiveDarkModeAttribute then answers 19 as for an old
  // build.
  if (!rtlGetVersion || rtlGetVersion(&info) != 0) return 0;
  return info.dwBuildNumber;
}

void applyTitleBarTheme(HWND window) {
  // The attribute is read as a four-byte BOOL, so the one-byte bool is widened before its address
  // is passed.
  const BOOL darkFrame = dark;
  const COLORREF caption = colorOf(palette.window);
  const COLORREF captionText = colorOf(palette.text);
  static const DWORD darkAttribute = immersiveDarkModeAttribute(runningWindowsBuild());
  // The results are not checked: where an attribute is refused, that part of the frame simply
  // keeps its look.
  DwmSetWindowAttribute(window, darkAttribute, &darkFrame, sizeof darkFrame);
  DwmSetWindowAttribute(window, 35, &caption, sizeof caption);
  DwmSetWindowAttribute(window, 36, &captionText, sizeof captionText);
}

void applyControlTheme(HWND control) {
  if (className(control) == L"Button") {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const LONG_PTR type = style & BS_TYPEMASK;
    // Button types are numbers in the low style bits, not separate flags, so the old type is
    // cleared before the new one goes in. A button already converted no longer matches, so
    // repeated theme changes leave its style alone; check boxes and radio buttons keep their type.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
      SetWindowLongPtrW(control, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    SetWindowTheme(control, L"", L"");
    return;
  }
  SetWindowTheme(control, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}

void applyTheme(HWND main) {
  // Comes first because the title bar and the repainting below read the palette and brushes.
  buildPalette();
  applyTitleBarTheme(main);
  // EnumChildWindows also descends into children of children, so controls in nested panels are
  // reached; returning TRUE keeps it going.
  EnumChildWindows(
      main,
      [](HWND child, LPARAM) -> BOOL {
        applyControlTheme(child);
        InvalidateRect(child, nullptr, TRUE);
        return TRUE;
      },
      0);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool themeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Must precede the cases, which hand out brush handles without checking that they exist.
  ensurePalette();
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      // The whole client area is filled, and the result 1 tells Windows that no further erasing is
      // needed.
      FillRect(reinterpret_cast<HDC>(wParam), &client, brushWindow.get());
      *result = 1;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      *result = colorEdit(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      *result = colorStatic(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
      return true;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Owner-drawn items other than buttons, such as menu entries, are left to the caller.
      if (item->CtlType != ODT_BUTTON) return false;
      drawButton(*item);
      *result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

void roundRectPx(HDC dc, const RECT& rect, Rgb fill, Rgb outline, int radius) {
  ScopedPen pen(CreatePen(PS_SOLID, 1, colorOf(outline)));
  ScopedBrush brush(CreateSolidBrush(colorOf(fill)));
  ScopedSelect selectPen(dc, pen.get());
  ScopedSelect selectBrush(dc, brush.get());
  // The pen draws the outline and the brush fills the inside in one call; the last two arguments
  // are the width and height of the corner ellipse.
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius, radius);
}

void roundRect96(HDC dc, RECT r, Rgb fill, Rgb outline, int radius96) {
  // Edges are scaled, not widths, so two rectangles that share an edge at 96 DPI still share it in
  // pixels.
  const RECT px{scaled(r.left), scaled(r.top), scaled(r.right), scaled(r.bottom)};
  roundRectPx(dc, px, fill, outline, scaled(radius96));
}

}  // namespace quillmar
