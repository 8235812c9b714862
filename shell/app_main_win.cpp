// Program entry: one copy per logon, three threads, orderly shutdown.
#include <windows.h>

#include <objbase.h>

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
#include "shell/start_sequence.h"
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

// Ends the start at the step that failed, telling the user what they can act on.
int stopAtStart(quillmar::StartStep failed) {
  const quillmar::StartFailure f = quillmar::startFailure(failed);
  if (f.message) {
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(f.message), L"Quillmar",
                MB_OK | (f.error ? MB_ICONERROR : 0));
  }
  return f.exitCode;
}

bool graphicsReady(const quillmar::GdiplusSession& gdiplus) {
  if (gdiplus.status() == Gdiplus::Ok) return true;
  OutputDebugStringW(
      (L"Quillmar: GdiplusStartup failed, status " + std::to_wstring(gdiplus.status()) + L"\n")
          .c_str());
  return false;
}

bool dataFolderReady() {
  try {
    quillmar::initDataFolder();
    return true;
  } catch (...) {
    return false;
  }
}

// The threads beside the UI thread and the timer that watches the hook thread.
struct Workers {
  std::thread inspection;
  std::thread clipboard;
  UINT_PTR supervisor = 0;
};

Workers startWorkers() {
  using namespace quillmar;
  startHookThread();
  Workers w{std::thread(runInspectionThread), std::thread(runClipboardThread), 0};
  w.supervisor = SetTimer(nullptr, 0, kSuperviseMs, superviseHookThread);
#ifdef QUILLMAR_HOOK_TEST_SWITCH
  // Test builds: a window of this class stands for an elevated program.
  treatClassAsElevatedForTest(L"QuillmarE2EElevated");
#endif
  // The rule of the program in front applies before this window takes the front.
  startForegroundRules();
  return w;
}

void stopWorkers(Workers& w) {
  using namespace quillmar;
  if (w.supervisor) KillTimer(nullptr, w.supervisor);
  stopForegroundRules();
  runFlag.exchange(0);
  stopHookThread();
  w.inspection.join();
  // A clipboard owner that never answers holds its thread: the process ends without it.
  if (wakeClipboardThreadToEnd()) {
    w.clipboard.join();
  } else {
    w.clipboard.detach();
  }
}

void showAtStart(HWND window) {
  using namespace quillmar;
  const StartView view = startView(currentSettings().welcomeShown,
                                   reinterpret_cast<const char16_t*>(GetCommandLineW()));
  if (view.showWindow) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
  }
  if (view.welcome) welcomeOnce();
}

// Test builds: the e2e tests post this to the main window to take the
// keyboard hook away, as Windows does with a hook that timed out.
bool testSwitchTaken([[maybe_unused]] const MSG& msg) {
#ifdef QUILLMAR_HOOK_TEST_SWITCH
  static const UINT dropHookMessage = RegisterWindowMessageW(L"QuillmarTestDropKeyboardHook");
  if (dropHookMessage && msg.message == dropHookMessage) {
    quillmar::dropKeyboardHookForTest();
    return true;
  }
#endif
  return false;
}

void runMessageLoop(HWND window) {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    const quillmar::LoopStep step = quillmar::afterGetMessage(got, IsWindow(window) != FALSE);
    if (step == quillmar::LoopStep::end) break;
    if (step == quillmar::LoopStep::skip || testSwitchTaken(msg)) continue;
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// From the tray icon to the end of the message loop, then an orderly stop.
void runMainWindow(HWND window) {
  quillmar::addTrayIcon(window, true);
  quillmar::refreshTrayIcon();
  Workers workers = startWorkers();
  showAtStart(window);
  runMessageLoop(window);
  stopWorkers(workers);
  quillmar::releaseMainWindowResources();
}

int runProgram(HINSTANCE instance) {
  using namespace quillmar;
  const ScopedHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS) return stopAtStart(StartStep::singleInstance);
  declareDpiAwareness();
  const ComApartment com(COINIT_APARTMENTTHREADED);
  const GdiplusSession gdiplus;
  if (!graphicsReady(gdiplus)) return stopAtStart(StartStep::graphics);
  if (!dataFolderReady()) return stopAtStart(StartStep::dataFolder);
  setDarkTheme(currentSettings().dark);
  buildPalette();
  HWND window = createMainWindow(instance);
  if (!window) return stopAtStart(StartStep::window);
  runMainWindow(window);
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
