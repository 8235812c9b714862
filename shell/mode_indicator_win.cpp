#include "shell/mode_indicator.h"

#include <windows.h>

#include <optional>

#include "base/owners_win.h"
#include "shell/first_start.h"
#include "ui/dpi.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr wchar_t kClass[] = L"QuillmarModeIndicator";
constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kShownMs = 1500;
constexpr int kWidth = 132, kHeight = 40, kMargin = 12;

HWND indicator = nullptr;
bool shownVietnamese = true;

void paint(HWND window) {
  ScopedPaint painted(window);
  HDC dc = painted.dc();
  RECT client{};
  GetClientRect(window, &client);
  ScopedBrush fill(CreateSolidBrush(colorOf(kPrimaryFill)));
  FillRect(dc, &client, fill.get());
  ScopedFont font(CreateFontW(-scaled(17), 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                              DEFAULT_PITCH, L"Segoe UI"));
  ScopedSelect selected(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colorOf(kPrimaryText));
  DrawTextW(dc, shownVietnamese ? L"Vi · Tiếng Việt" : L"En · English", -1, &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK indicatorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    switch (message) {
      case WM_PAINT:
        paint(window);
        return 0;
      case WM_TIMER:
        if (wParam == kHideTimer) {
          KillTimer(window, kHideTimer);
          ShowWindow(window, SW_HIDE);
        }
        return 0;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_NCHITTEST:
        return HTTRANSPARENT;
      default:
        break;
    }
  } catch (...) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeIndicator() {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = indicatorProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.lpszClassName = kClass;
  RegisterClassExW(&cls);  // a second registration fails harmlessly
  HWND window = CreateWindowExW(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT,
      kClass, L"Quillmar Vi/En", WS_POPUP, 0, 0, scaled(kWidth), scaled(kHeight), nullptr, nullptr,
      cls.hInstance, nullptr);
  if (window) SetLayeredWindowAttributes(window, 0, 235, LWA_ALPHA);
  return window;
}

ScreenRect boxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The caret of the window in front, in screen coordinates, and the work area
// of its monitor.
std::optional<ScreenRect> caretOnScreen(HMONITOR* monitor) {
  HWND front = GetForegroundWindow();
  *monitor = MonitorFromWindow(front, MONITOR_DEFAULTTOPRIMARY);
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!front || !GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &info) ||
      !info.hwndCaret)
    return std::nullopt;
  RECT caret = info.rcCaret;
  MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
  *monitor = MonitorFromRect(&caret, MONITOR_DEFAULTTONEAREST);
  return boxOf(caret);
}

}  // namespace

void showModeIndicator(bool vietnamese) {
  if (!indicator) indicator = makeIndicator();
  if (!indicator) return;
  shownVietnamese = vietnamese;
  HMONITOR monitor = nullptr;
  const std::optional<ScreenRect> caret = caretOnScreen(&monitor);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  const int width = scaled(kWidth), height = scaled(kHeight);
  const ScreenPoint at =
      indicatorPosition(caret, boxOf(info.rcWork), width, height, scaled(kMargin));
  SetWindowPos(indicator, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(indicator, nullptr, TRUE);
  SetTimer(indicator, kHideTimer, kShownMs, nullptr);
}

void destroyModeIndicator() {
  if (indicator) DestroyWindow(indicator);
  indicator = nullptr;
}

}  // namespace quillmar
