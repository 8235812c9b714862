// Program entry: one copy per logon, three threads, orderly shutdown.
#include <windows.h>

#include <objbase.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/owners_win.h"
#include "input/clipboard_worker.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "library/data_folder.h"
#include "library/gdiplus_win.h"
#include "library/settings.h"
#include "shell/first_start.h"
#include "shell/foreground_rules.h"
#include "shell/main_window.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/dpi.h"
#include "ui/theme.h"

namespace {

constexpr wchar_t kMutexName[] = L"Local\\QuillmarRevuzeverarWindowsBeta";
constexpr UINT kSuperviseMs = 250;

// The hook thread; started again whenever it ends while the program runs.
std::thread hookThread;

void startHookThread() {
  quillmar::hookThreadEnded.store(0);
  quillmar::hookThreadId.store(0);
  hookThread = std::thread(quillmar::runHookThread);
}

// UI thread timer, also served by the modal loops of dialogs and message boxes.
// Typing must come back, in the same mode, after the hook thread ended without
// being asked (a quit posted by another program, an error) or after Windows
// removed a hook that was slow.
void CALLBACK superviseHookThread(HWND, UINT, UINT_PTR, DWORD) {
  using namespace quillmar;
  if (!runFlag.load()) return;
  try {
    if (hookThreadEnded.load()) {
      if (hookThread.joinable()) hookThread.join();
      startHookThread();
      return;
    }
    reinstallHooksIfMissedInput();
  } catch (...) {
    // A thread that could not start is tried again on the next tick.
  }
}

// The running Windows' build number (GetVersionEx answers for the manifest's
// newest system, not the real one).
unsigned long windowsBuild() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto get = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return get && get(&info) == 0 ? info.dwBuildNumber : 0;
}

// The first start tells once where the program went: a balloon from the tray
// icon. It is marked seen only once the shell showed it.
void welcomeOnce() {
  using namespace quillmar;
  const Balloon balloon = welcomeBalloon(hidesNewTrayIcons(windowsBuild()));
  if (!showTrayBalloon(reinterpret_cast<const wchar_t*>(balloon.title.c_str()),
                       reinterpret_cast<const wchar_t*>(balloon.text.c_str())))
    return;
  Settings next = currentSettings();
  next.welcomeShown = true;
  saveSettings(next);
}

// Shutdown: runFlag is already clear, so the quit ends the hook thread.
void stopHookThread() {
  using namespace quillmar;
  // The hook thread publishes its id first thing; a window closed sooner than
  // that must still reach it, or the join below would wait forever.
  while (hookThread.joinable() && !hookThreadEnded.load()) {
    const DWORD hook = hookThreadId.load();
    if (hook && PostThreadMessageW(hook, WM_QUIT, 0, 0)) break;
    Sleep(1);
  }
  if (hookThread.joinable()) hookThread.join();
}

int runProgram(HINSTANCE instance) {
  using namespace quillmar;
  const ScopedHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    MessageBoxW(nullptr,
                L"Quillmar đang chạy. Tìm biểu tượng Vi/En trong khay hệ thống (có thể nằm dưới "
                L"dấu ^).",
                L"Quillmar", MB_OK);
    return 0;
  }
  declareDpiAwareness();
  const ComApartment com(COINIT_APARTMENTTHREADED);
  const GdiplusSession gdiplus;
  if (gdiplus.status() != Gdiplus::Ok) {
    // Exit code 1 has no message box here; the debugger output names the cause.
    OutputDebugStringW(
        (L"Quillmar: GdiplusStartup failed, status " + std::to_wstring(gdiplus.status()) + L"\n")
            .c_str());
    return 1;
  }
  try {
    initDataFolder();
  } catch (...) {
    MessageBoxW(nullptr, L"Không tạo được thư mục dữ liệu Quillmar.", L"Quillmar",
                MB_OK | MB_ICONERROR);
    return 1;
  }

  setDarkTheme(currentSettings().dark);
  buildPalette();

  HWND window = createMainWindow(instance);
  if (!window) return 1;
  addTrayIcon(window, true);
  refreshTrayIcon();

  startHookThread();
  std::thread inspectionThread(runInspectionThread);
  std::thread clipboardThread(runClipboardThread);
  const UINT_PTR supervisor = SetTimer(nullptr, 0, kSuperviseMs, superviseHookThread);
#ifdef QUILLMAR_HOOK_TEST_SWITCH
  // Test builds: the e2e tests post this to the main window to take the
  // keyboard hook away, as Windows does with a hook that timed out.
  const UINT dropHookMessage = RegisterWindowMessageW(L"QuillmarTestDropKeyboardHook");
  // ... and show a window of this class to stand for an elevated program.
  treatClassAsElevatedForTest(L"QuillmarE2EElevated");
#endif

  // The rule of the program in front applies before this window takes the front.
  startForegroundRules();
  const wchar_t* commandLine = GetCommandLineW();
  const bool firstStart = !currentSettings().welcomeShown;
  if (firstStart || !wcsstr(commandLine, L"--background")) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
  }
  if (firstStart) welcomeOnce();

  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got < 0) break;
    if (got == 0) {
      // The program ends only through its main window; any other program can
      // post a quit to this thread.
      if (!IsWindow(window)) break;
      continue;
    }
#ifdef QUILLMAR_HOOK_TEST_SWITCH
    if (dropHookMessage && msg.message == dropHookMessage) {
      dropKeyboardHookForTest();
      continue;
    }
#endif
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  if (supervisor) KillTimer(nullptr, supervisor);
  stopForegroundRules();
  runFlag.exchange(0);
  stopHookThread();
  inspectionThread.join();
  // A clipboard owner that never answers holds its thread: the process ends without it.
  if (wakeClipboardThreadToEnd()) {
    clipboardThread.join();
  } else {
    clipboardThread.detach();
  }
  releaseMainWindowResources();
  return 0;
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
