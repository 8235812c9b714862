// Program entry: one copy per logon, three threads, orderly shutdown.
#include <windows.h>

#include <objbase.h>

#include <cstring>
#include <string>
#include <thread>

#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "library/data_folder.h"
#include "library/gdiplus_win.h"
#include "shell/main_window.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/dpi.h"
#include "ui/theme.h"

namespace {

constexpr wchar_t kMutexName[] = L"Local\\QuillmarRevuzeverarWindowsBeta";

int runProgram(HINSTANCE instance) {
  using namespace quillmar;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    MessageBoxW(nullptr,
                L"Quillmar đang chạy. Tìm biểu tượng Vi/En trong khay hệ thống (có thể nằm dưới "
                L"dấu ^).",
                L"Quillmar", MB_OK);
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  Gdiplus::GdiplusStartupInput gdiplusInput{};
  gdiplusInput.GdiplusVersion = 1;
  ULONG_PTR gdiplusToken = 0;
  if (const Gdiplus::Status status = Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
      status != Gdiplus::Ok) {
    // Exit code 1 has no message box here; the debugger output names the cause.
    OutputDebugStringW(
        (L"Quillmar: GdiplusStartup failed, status " + std::to_wstring(status) + L"\n").c_str());
    CloseHandle(mutex);
    CoUninitialize();
    return 1;
  }
  auto finish = [&](int code) {
    if (mutex) CloseHandle(mutex);
    Gdiplus::GdiplusShutdown(gdiplusToken);
    CoUninitialize();
    return code;
  };
  try {
    initDataFolder();
  } catch (...) {
    MessageBoxW(nullptr, L"Không tạo được thư mục dữ liệu Quillmar.", L"Quillmar",
                MB_OK | MB_ICONERROR);
    return finish(1);
  }

  darkMode.store(readDarkTheme() ? 1 : 0);
  buildPalette();

  HWND window = createMainWindow(instance);
  if (!window) return finish(1);
  addTrayIcon(window, true);
  refreshTrayIcon();
  taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

  std::thread hookThread(runHookThread);
  std::thread inspectionThread(runInspectionThread);

  const wchar_t* commandLine = GetCommandLineW();
  if (!wcsstr(commandLine, L"--background")) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
  }

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  runFlag.exchange(0);
  // The hook thread publishes its id first thing; a window closed sooner than
  // that must still reach it, or the join below would wait forever.
  DWORD hook = 0;
  while (!(hook = hookThreadId.load())) Sleep(1);
  PostThreadMessageW(hook, WM_QUIT, 0, 0);
  hookThread.join();
  inspectionThread.join();
  releaseMainWindowResources();
  return finish(0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return runProgram(instance);
  } catch (const std::exception& error) {
    OutputDebugStringA((std::string("Quillmar: start-up failed: ") + error.what() + "\n").c_str());
    return 1;
  } catch (...) {
    OutputDebugStringW(L"Quillmar: start-up failed\n");
    return 1;
  }
}
