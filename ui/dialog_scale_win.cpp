/*
 * Computes where a dialog goes and at which DPI its contents are laid out, and keeps the font for
 * that layout. Call open first, as it sets the DPI and font that add uses for the controls;
 * rescale later replaces both and moves everything. All sizes start from the 96 DPI client size.
 */
#include "ui/dialog_scale.h"

#include <utility>

#include "state/shared_state.h"
#include "ui/dpi.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

Box boxOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

void DialogScale::setLayout(int dpi) {
  dpi_ = dpi;
  font_ = makeBaseFont(dpi);
}

WindowFit DialogScale::open(HWND target) {
  // Without a target the main window decides the monitor; if that is null too, the primary work
  // area and system DPI are used.
  HWND where = target ? target : mainWindow.load();
  RECT work{};
  int dpi = systemDpi();
  if (where) {
    work = workAreaOf(where);
    dpi = monitorDpi(MonitorFromWindow(where, MONITOR_DEFAULTTONEAREST));
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  const SIZE border = borderOverhead(style_, dpi);
  const WindowFit fit =
      fitCentred({dpi, client96_.cx, client96_.cy, border.cx, border.cy, boxOf(work), 0, 0});
  // The layout takes the DPI the fit returned, which need not be the monitor's.
  setLayout(fit.layoutDpi);
  return fit;
}

HWND DialogScale::add(HWND dialog, const ControlRow& row) const {
  return createControl(dialog, row, dpi_, font_.get());
}

void DialogScale::rescale(HWND dialog, int dpi, const RECT& suggested) {
  const SIZE border = borderOverhead(style_, dpi);
  const WindowFit fit = fitWindow({dpi, client96_.cx, client96_.cy, border.cx, border.cy,
                                   boxOf(workAreaAt(suggested)), suggested.left, suggested.top});
  // The controls hold the old font until they have the new one.
  ScopedFont old = std::move(font_);
  setLayout(fit.layoutDpi);
  layoutControls(dialog, dpi_, font_.get());
  SetWindowPos(dialog, nullptr, fit.window.left, fit.window.top, fit.window.width,
               fit.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes last, since it measures the window at its new size.
  fitClient(dialog);
}

void DialogScale::fitClient(HWND dialog) const {
  RECT client{}, rect{};
  if (!GetClientRect(dialog, &client) || !GetWindowRect(dialog, &rect)) return;
  // The client rectangle starts at 0, so right is its width. For 400 at 144 DPI the target is 600;
  // a client of 598 gives dx 2, and the window grows by 2.
  const int dx = MulDiv(client96_.cx, dpi_, 96) - client.right;
  const int dy = MulDiv(client96_.cy, dpi_, 96) - client.bottom;
  if (dx == 0 && dy == 0) return;
  SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace quillmar
