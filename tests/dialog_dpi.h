// Checks shared by the dialogs that lay themselves out at their monitor's DPI.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar::test {

// Centred on the work area of `target`'s monitor.
inline void expectCentredOn(HWND dialog, HWND target) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(target, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  RECT frame{};
  GetWindowRect(dialog, &frame);
  EXPECT_EQ(frame.left, work.left + (work.right - work.left - (frame.right - frame.left)) / 2);
  EXPECT_EQ(frame.top, work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2);
}

// As when the dialog is moved to a monitor at `dpi`: the system suggests its
// rectangle scaled from the old DPI.
inline void changeDpi(HWND dialog, int oldDpi, int dpi) {
  RECT r{};
  GetWindowRect(dialog, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, oldDpi),
                 r.top + MulDiv(r.bottom - r.top, dpi, oldDpi)};
  SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The control's rectangle in its parent's client coordinates.
inline RECT placeOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline HFONT fontOf(HWND control) {
  return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

// The height of a live font; 0 for a deleted one.
inline LONG fontHeight(HFONT font) {
  LOGFONTW logFont{};
  return GetObjectW(font, sizeof logFont, &logFont) ? logFont.lfHeight : 0;
}

// The height of `control`'s font after the main window moved to a monitor
// at 125 %, which makes the shell's fonts again (and back at 100 %).
inline LONG fontHeightAfterShellRescale(HWND control) {
  setScreenDpi(120);
  createFonts();
  const LONG height = fontHeight(fontOf(control));
  setScreenDpi(96);
  createFonts();
  return height;
}

// What the dialog looks like after a move from `oldDpi` to a monitor at `dpi`:
// its client area, the places of control `id` and of OK, the font of `id`.
struct AfterDpiChange {
  RECT client{}, control{}, ok{};
  HFONT font = nullptr;
  LONG fontHeight = 0, fontHeightAfterShell = 0;
};
inline AfterDpiChange moveToDpi(HWND dialog, int oldDpi, int dpi, int id) {
  changeDpi(dialog, oldDpi, dpi);
  AfterDpiChange seen;
  GetClientRect(dialog, &seen.client);
  seen.control = placeOf(GetDlgItem(dialog, id));
  seen.ok = placeOf(GetDlgItem(dialog, IDOK));
  seen.font = fontOf(GetDlgItem(dialog, id));
  seen.fontHeight = fontHeight(seen.font);
  seen.fontHeightAfterShell = fontHeightAfterShellRescale(GetDlgItem(dialog, id));
  return seen;
}

inline ::testing::AssertionResult sameRect(const RECT& got, const RECT& want) {
  if (EqualRect(&got, &want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << got.left << "," << got.top << " - " << got.right << "," << got.bottom;
}

}  // namespace quillmar::test
