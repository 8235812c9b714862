#include <memory>
#include <string>

#include "dialogs/fill_in.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/paste_delivery.h"
#include "library/data_folder.h"
#include "quillmar/version.h"
#include "shell/dpi.h"
#include "shell/main_window.h"
#include "shell/tray.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr int kClientWidth = 900;
constexpr int kClientHeight = 664;

enum ControlId : int {
  kModeButton = 100,
  kOpenDataFolder = 206,
  kOpenGuide = 207,
  kThemeButton = 410,
  kTelex = 520,
  kVni = 521,
  kModernTone = 522,
  kOldTone = 523,
  kRestoreToggle = 524,
};

HFONT baseFont = nullptr;
HFONT headingFont = nullptr;
HWND statusLine = nullptr;

void setStatus(const wchar_t* text) {
  if (statusLine) SetWindowTextW(statusLine, text);
}

// After a typing option changed: the hook sees it at the next key.
void optionEpilogue() {
  focusGeneration.fetch_add(1);
  writeKeyboardSettings();
  refreshTrayIcon();
  setStatus(L"Đã lưu cài đặt bộ gõ.");
}

HFONT makeFont(int height96, int weight) {
  return CreateFontW(-scaled(height96), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                     L"Segoe UI");
}

HWND createControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y,
                   int w, int h, int id, HFONT font) {
  HWND control =
      CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, scaled(x), scaled(y), scaled(w),
                      scaled(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return control;
}

void buildControls(HWND window) {
  baseFont = makeFont(13, FW_NORMAL);
  headingFont = makeFont(24, 600);
  createControl(window, L"STATIC", L"Quillmar", 0, 24, 28, 128, 28, -1, headingFont);
  createControl(window, L"STATIC", L"Bộ gõ tiếng Việt", 0, 24, 60, 130, 20, -1, baseFont);
  modeButton = createControl(window, L"BUTTON", L"Vi / En", WS_TABSTOP, 710, 24, 56, 30,
                             kModeButton, baseFont);
  createControl(window, L"BUTTON", L"Mở thư mục dữ liệu", WS_TABSTOP, 24, 112, 180, 32,
                kOpenDataFolder, baseFont);
  createControl(window, L"BUTTON", L"Mở hướng dẫn", WS_TABSTOP, 24, 152, 180, 32, kOpenGuide,
                baseFont);
  statusLine = createControl(window, L"STATIC", L"", 0, 210, 632, 660, 20, -1, baseFont);
}

void onCommand(int id) {
  switch (id) {
    case kModeButton:
      toggleModeFromUi();
      break;
    case kOpenDataFolder:
      openDataFolder();
      break;
    case kOpenGuide:
      openGuide();
      break;
    case kThemeButton:
      darkMode.fetch_xor(1);
      writeDarkTheme(darkMode.load() != 0);
      break;
    case kTelex:
    case kVni:
      optionVni.exchange(id == kVni ? 1 : 0);
      optionEpilogue();
      break;
    case kModernTone:
    case kOldTone:
      optionModern.exchange(id == kModernTone ? 1 : 0);
      optionEpilogue();
      break;
    case kRestoreToggle:
      optionRestore.fetch_xor(1);
      optionEpilogue();
      break;
    default:
      break;
  }
}

void onTrayCallback(LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP:
      toggleModeFromUi();
      break;
    case WM_LBUTTONDBLCLK: {
      HWND main = mainWindow.load();
      ShowWindow(main, SW_SHOWNORMAL);
      SetForegroundWindow(main);
      break;
    }
    case WM_RBUTTONUP:
      showTrayMenu();
      break;
    default:
      break;
  }
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (taskbarCreatedMessage != 0 && message == taskbarCreatedMessage) {
    addTrayIcon(window, false);
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);  // only the tray menu ends the program
      focusGeneration.fetch_add(1);
      return 0;
    case WM_DESTROY: {
      runFlag.exchange(0);
      removeTrayIcon();
      if (const DWORD hook = hookThreadId.load()) PostThreadMessageW(hook, WM_QUIT, 0, 0);
      PostQuitMessage(0);
      return 0;
    }
    case WM_COMMAND:
      onCommand(LOWORD(wParam));
      return 0;
    case msgTrayCallback:
      onTrayCallback(lParam);
      return 0;
    case msgStateChanged:
      refreshTrayIcon();
      return 0;
    case msgNotice: {
      const std::unique_ptr<std::wstring> text = takeNotice(lParam);
      if (text) MessageBoxW(window, text->c_str(), L"Quillmar", MB_OK | MB_ICONINFORMATION);
      return 0;
    }
    case msgExpandTemplate:
      if (auto request = takePayload<PasteRequest>(msgExpandTemplate, lParam)) {
        preparePaste(request.release());
      }
      return 0;
    case msgOpenPicker: {
      // The picker window comes with the main window's pages; the record is freed here.
      const std::unique_ptr<FocusRecord> record = takePayload<FocusRecord>(msgOpenPicker, lParam);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return handleMessage(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    showErrorBox(error);
    return 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

HWND createMainWindow(HINSTANCE instance) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = mainWindowProc;
  cls.hInstance = instance;
  cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&cls)) return nullptr;
  constexpr DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
  AdjustWindowRect(&frame, style, FALSE);
  const std::wstring title = std::wstring(L"Quillmar Revuzeverar • Windows Beta ") + kVersionW;
  HWND window = CreateWindowExW(0, kMainWindowClass, title.c_str(), style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  if (window) buildControls(window);
  return window;
}

void releaseMainWindowResources() {
  if (baseFont) DeleteObject(baseFont);
  if (headingFont) DeleteObject(headingFont);
  baseFont = headingFont = nullptr;
}

}  // namespace quillmar
