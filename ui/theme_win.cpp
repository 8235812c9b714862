#include "ui/theme.h"

#include <windows.h>

#include <dwmapi.h>
#include <uxtheme.h>

#include <string>

#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"
#include "ui/frame.h"
#include "ui/scoped_win.h"

namespace quillmar {
namespace {

Palette palette = paletteFor(false);
ScopedBrush brushWindow, brushField, brushSidebar, brushCard;
ScopedFont fontBase, fontHeading, fontSection;

HFONT makeFont(int height96, int weight, const wchar_t* face) {
  return CreateFontW(-scaled(height96), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                     face);
}

void ensurePalette() {
  if (!brushWindow) buildPalette();
}

bool hasProp(HWND window, const wchar_t* name) { return GetPropW(window, name) != nullptr; }

// Colours a static, a read-only edit or a button: its background follows
// where it lies (sidebar, card, field well) as the frame paints it.
LRESULT colorStatic(HWND control, HDC dc) {
  SetTextColor(dc, colorOf(palette.text));
  HWND main = mainWindow.load();
  if (hasProp(control, L"Preview")) {
    SetBkColor(dc, colorOf(palette.field));
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(brushField.get());
  }
  if (main && GetParent(control) == main) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
    if (rect.left < scaled(180)) {
      SetBkColor(dc, colorOf(palette.sidebar));
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(brushSidebar.get());
    }
  }
  if (hasProp(control, L"Card")) {
    SetBkColor(dc, colorOf(palette.card));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(brushCard.get());
  }
  SetBkColor(dc, colorOf(palette.window));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(brushWindow.get());
}

LRESULT colorEdit(HWND control, HDC dc) {
  SetTextColor(dc, colorOf(palette.text));
  if (GetDlgCtrlID(control) == 200 && GetParent(control) == mainWindow.load()) {
    SetBkColor(dc, colorOf(palette.window));
    return reinterpret_cast<LRESULT>(brushWindow.get());
  }
  SetBkColor(dc, colorOf(palette.field));
  SetBkMode(dc, OPAQUE);
  return reinterpret_cast<LRESULT>(brushField.get());
}

void drawButton(const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  ButtonState state;
  state.id = id;
  state.currentPage = currentPage;
  state.memoMode = qrMemoMode;
  state.conversionMode = conversionMode;
  state.pressed = (item.itemState & ODS_SELECTED) != 0;
  state.disabled = (item.itemState & ODS_DISABLED) != 0;
  const ButtonLook look = buttonLook(palette, state);

  HDC dc = item.hDC;
  roundRectPx(dc, item.rcItem, look.fill, look.outline, scaled(8));

  RECT textRect = item.rcItem;
  textRect.left += scaled(look.textInset);
  textRect.right -= scaled(8);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colorOf(look.text));
  if (look.hasGlyph) {
    ScopedFont glyphFont(makeFont(16, FW_NORMAL, L"Segoe MDL2 Assets"));
    ScopedSelect selectGlyph(dc, glyphFont.get());
    RECT glyphRect{item.rcItem.left + scaled(10), item.rcItem.top, item.rcItem.left + scaled(28),
                   item.rcItem.bottom};
    const wchar_t glyph[2] = {sidebarGlyph(id), 0};
    DrawTextW(dc, glyph, 1, &glyphRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  wchar_t text[201] = {};
  GetWindowTextW(item.hwndItem, text, 201);
  ScopedSelect selectFont(dc, baseFont());
  DrawTextW(dc, text, -1, &textRect,
            DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER |
                (look.leftAligned ? DT_LEFT : DT_CENTER));
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = textRect;
    InflateRect(&focus, -2, -3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace

const Palette& currentPalette() { return palette; }

COLORREF colorOf(Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

void buildPalette() {
  palette = paletteFor(darkMode.load() != 0);
  brushWindow.reset(CreateSolidBrush(colorOf(palette.window)));
  brushField.reset(CreateSolidBrush(colorOf(palette.field)));
  brushSidebar.reset(CreateSolidBrush(colorOf(palette.sidebar)));
  brushCard.reset(CreateSolidBrush(colorOf(palette.card)));
}

HBRUSH windowBrush() { return ensurePalette(), brushWindow.get(); }
HBRUSH fieldBrush() { return ensurePalette(), brushField.get(); }
HBRUSH sidebarBrush() { return ensurePalette(), brushSidebar.get(); }
HBRUSH cardBrush() { return ensurePalette(), brushCard.get(); }

void createFonts() {
  fontBase.reset(makeFont(13, FW_NORMAL, L"Segoe UI"));
  fontHeading.reset(makeFont(24, 600, L"Segoe UI"));
  fontSection.reset(makeFont(15, 600, L"Segoe UI"));
}

void releaseTheme() {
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

void applyFrameTheme(HWND window) {
  const BOOL dark = darkMode.load() != 0;
  const COLORREF caption = colorOf(palette.window);
  const COLORREF captionText = colorOf(palette.text);
  DwmSetWindowAttribute(window, 20, &dark, sizeof dark);
  DwmSetWindowAttribute(window, 35, &caption, sizeof caption);
  DwmSetWindowAttribute(window, 36, &captionText, sizeof captionText);
}

void applyControlTheme(HWND control) {
  if (className(control) == L"Button") {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const LONG_PTR type = style & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
      SetWindowLongPtrW(control, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    SetWindowTheme(control, L"", L"");
    return;
  }
  SetWindowTheme(control, darkMode.load() ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}

void applyTheme(HWND main) {
  buildPalette();
  applyFrameTheme(main);
  EnumChildWindows(
      main,
      [](HWND child, LPARAM) -> BOOL {
        applyControlTheme(child);
        InvalidateRect(child, nullptr, TRUE);
        return TRUE;
      },
      0);
  if (HWND button = GetDlgItem(main, 410))
    SetWindowTextW(button, darkMode.load() ? L"Chế độ sáng" : L"Chế độ tối");
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool themeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ensurePalette();
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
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
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius, radius);
}

void roundRect96(HDC dc, RECT r, Rgb fill, Rgb outline, int radius96) {
  const RECT px{scaled(r.left), scaled(r.top), scaled(r.right), scaled(r.bottom)};
  roundRectPx(dc, px, fill, outline, scaled(radius96));
}

void installFormTheme() {
  formTheme.handleMessage = themeMessage;
  formTheme.themeControl = applyControlTheme;
  formTheme.themeFrame = applyFrameTheme;
  formTheme.baseFont = baseFont();
}

}  // namespace quillmar
