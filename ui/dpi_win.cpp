/*
 * Answers DPI, border and work-area questions from the system and holds two process-wide numbers,
 * layoutDpi and logonDpi, both 96 until declareDpiAwareness sets them. scaled works from the
 * first; the second is what windowDpi and monitorDpi fall back on. The newer system functions are
 * looked up on first use and kept in function-local statics, with an older call or logonDpi behind
 * each. declareDpiAwareness must run before a window is made or a length scaled, or sizes come out
 * for 96 DPI.
 */
#include "ui/dpi.h"

#include "base/owners_win.h"
#include "ui/window_fit.h"

namespace quillmar {
namespace {

// Newer than the oldest Windows 10 the program runs on, or missing from
// Wine or the import libraries: looked up at run time.
template <typename Function>
Function user32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

Box boxOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

int layoutDpi = 96;
int logonDpi = 96;

}  // namespace

int screenDpi() { return layoutDpi; }
void setScreenDpi(int dpi) { layoutDpi = dpi; }
int systemDpi() { return logonDpi; }

// MulDiv works in 64 bits and rounds to the nearest: 30 becomes 45 at 144 DPI, and 38 (from 37.5)
// at 120.
int scaled(int length96) { return MulDiv(length96, layoutDpi, 96); }

void declareDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; the manifest asks for it too,
  // and then this call fails harmlessly.
  const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
  static const auto setContext = user32Function<SetContext>("SetProcessDpiAwarenessContext");
  if (!setContext || !setContext(perMonitorV2)) SetProcessDPIAware();
  // Read only after awareness is declared: Windows tells an unaware process 96 whatever the real
  // scale is.
  logonDpi = GetDeviceCaps(ScopedWindowDc(nullptr).get(), LOGPIXELSX);
  if (logonDpi <= 0) logonDpi = 96;
  layoutDpi = logonDpi;
}

int windowDpi(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = user32Function<ForWindow>("GetDpiForWindow");
  // GetDpiForWindow answers 0 for an invalid handle, which then falls through to the monitor's
  // DPI.
  if (forWindow && window)
    if (const int dpi = static_cast<int>(forWindow(window)); dpi > 0) return dpi;
  // The first Windows 10 releases have only the monitor's DPI.
  return window ? monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) : logonDpi;
}

int monitorDpi(HMONITOR monitor) {
  using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto forMonitor = [] {
    // The library is not freed, because the pointer kept in the static is used for the rest of the
    // run.
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<ForMonitor>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  UINT x = 0, y = 0;  // MDT_EFFECTIVE_DPI
  if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, 0, &x, &y)) && x > 0)
    return static_cast<int>(x);
  return logonDpi;
}

SIZE borderOverhead(DWORD style, int dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = user32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
  // Growing an empty client rectangle leaves just the frame: {-8, -31, 8, 8} would give 16 by 39.
  RECT border{0, 0, 0, 0};
  if (dpi <= 0 || !adjustForDpi || !adjustForDpi(&border, style, FALSE, 0, static_cast<UINT>(dpi)))
    AdjustWindowRect(&border, style, FALSE);
  return {border.right - border.left, border.bottom - border.top};
}

namespace {

RECT workAreaOfMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor can vanish between lookup and query; the primary monitor's work area then stands in.
  if (!GetMonitorInfoW(monitor, &info)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
  }
  return info.rcWork;
}

}  // namespace

RECT workAreaAt(const RECT& rect) {
  return workAreaOfMonitor(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

RECT workAreaOf(HWND window) {
  return workAreaOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

void keepInsideWorkArea(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const Box placed = placeInside(boxOf(rect), boxOf(workAreaAt(rect)));
  // A window already inside gets no call at all; a moved one keeps its size, its place in the
  // stacking order and its activation state.
  if (placed.left != rect.left || placed.top != rect.top)
    SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace quillmar
