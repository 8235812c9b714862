// Target window of the end-to-end tests: a normal edit, a password edit, an edit
// named "Address and search bar" and a multi-line edit, each under its label.
// Driven by quillmar-e2e-ctl through the messages of e2e_protocol.h. It can
// play a slow application that reads the clipboard long after Ctrl+V.
//
//   quillmar-e2e-target.exe [--focus normal|password|address|memo] [--probe-file PATH]
//
// Timing probe: once armed (after the input method started, so that its hook
// runs after ours), a low-level keyboard hook on its own thread timestamps every
// physical key-down, and EN_CHANGE of every edit is timestamped on the UI
// thread, both with QueryPerformanceCounter. The dump lists
//   k <microseconds> <virtual key>
//   c <microseconds> <edit id> <text length>
// in time order of each kind.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_protocol.h"

namespace quillmar::e2e {
namespace {

HWND gMain = nullptr;
HWND gLastFocus = nullptr;
HFONT gFont = nullptr;
WNDPROC gEditProc = nullptr;
int gPastes[8] = {};  // by edit id - 101
DWORD gSlowPasteMs = 0;
std::wstring gProbeFile;

struct ProbeRecord {
  char kind;  // 'k' key-down, 'c' text change
  long long ticks;
  int a, b;
};
std::mutex gProbeLock;
std::vector<ProbeRecord> gProbe;
bool gProbeArmed = false;
std::atomic<DWORD> gProbeThread = 0;

long long now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

void record(char kind, int a, int b) {
  const long long t = now();
  std::lock_guard lock(gProbeLock);
  if (gProbeArmed && gProbe.size() < 200000) gProbe.push_back({kind, t, a, b});
}

LRESULT CALLBACK probeHook(int code, WPARAM wp, LPARAM lp) noexcept {
  if (code >= 0 && (wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN)) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    if (!(k->flags & LLKHF_INJECTED)) record('k', static_cast<int>(k->vkCode), 0);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

std::thread gProbeWorker;

void stopProbe() {
  if (!gProbeWorker.joinable()) return;
  PostThreadMessageW(gProbeThread, WM_QUIT, 0, 0);
  gProbeWorker.join();
  gProbeThread = 0;
}

// Installs a fresh hook on every arm: low-level hooks run newest first, so the
// hook must be newer than the input method's to see the keys it swallows.
bool armProbe() {
  stopProbe();
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool ok = false;
  gProbeWorker = std::thread([ready, &ok] {
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, probeHook, GetModuleHandleW(nullptr), 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ok = hook != nullptr;
    gProbeThread = GetCurrentThreadId();
    SetEvent(ready);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (hook) UnhookWindowsHookEx(hook);
  });
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  std::lock_guard lock(gProbeLock);
  gProbe.clear();
  gProbeArmed = ok;
  return ok;
}

int dumpProbe() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  std::vector<ProbeRecord> copy;
  {
    std::lock_guard lock(gProbeLock);
    copy = gProbe;
  }
  FILE* out = _wfopen(gProbeFile.c_str(), L"wb");
  if (!out) return -1;
  for (const ProbeRecord& r : copy) {
    const long long us =
        r.ticks / f.QuadPart * 1000000 + r.ticks % f.QuadPart * 1000000 / f.QuadPart;
    if (r.kind == 'k')
      fprintf(out, "k %lld %d\n", us, r.a);
    else
      fprintf(out, "c %lld %d %d\n", us, r.a, r.b);
  }
  fclose(out);
  return static_cast<int>(copy.size());
}

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_PASTE) {
    const int i = GetDlgCtrlID(hwnd) - 101;
    if (i >= 0 && i < 8) ++gPastes[i];
    // A busy application: the clipboard is read only when it gets to the paste.
    if (gSlowPasteMs) Sleep(gSlowPasteMs);
  }
  return CallWindowProcW(gEditProc, hwnd, msg, wp, lp);
}

void createControls(HWND hwnd) {
  gFont = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                      CLEARTYPE_QUALITY, 0, L"DejaVu Sans");
  int y = 12;
  for (const EditInfo& e : kEdits) {
    const bool memo = e.id == editIdByName(L"memo");
    HWND label =
        CreateWindowExW(0, L"Static", e.label, WS_CHILD | WS_VISIBLE, 12, y + 4, 200, 22, hwnd,
                        reinterpret_cast<HMENU>(INT_PTR{e.id + 100}), nullptr, nullptr);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    if (e.id == editIdByName(L"password")) style |= ES_PASSWORD;
    if (memo) style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
    HWND edit = CreateWindowExW(0, L"Edit", L"", style, 220, y, 640, memo ? 120 : 28, hwnd,
                                reinterpret_cast<HMENU>(INT_PTR{e.id}), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    gEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc)));
    y += memo ? 132 : 40;
  }
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  switch (msg) {
    case WM_CREATE:
      createControls(hwnd);
      return 0;
    case WM_ACTIVATE:
      // As dialogs and editors do: the edit that had the focus gets it back
      // when the window is activated again (a paste returns to it).
      if (LOWORD(wp) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus)) gLastFocus = focus;
      } else if (gLastFocus) {
        SetFocus(gLastFocus);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE) {
        record('c', LOWORD(wp), GetWindowTextLengthW(reinterpret_cast<HWND>(lp)));
      }
      return 0;
    case kMsgFocus: {
      HWND edit = GetDlgItem(hwnd, static_cast<int>(wp));
      if (!edit) return 0;
      SetForegroundWindow(hwnd);
      SetFocus(edit);
      return 1;
    }
    case kMsgClear: {
      HWND edit = GetDlgItem(hwnd, static_cast<int>(wp));
      if (!edit) return 0;
      SetWindowTextW(edit, L"");
      const int i = static_cast<int>(wp) - 101;
      if (i >= 0 && i < 8) gPastes[i] = 0;
      return 1;
    }
    case kMsgPastes: {
      const int i = static_cast<int>(wp) - 101;
      return i >= 0 && i < 8 ? gPastes[i] : -1;
    }
    case kMsgProbeArm:
      return armProbe() ? 1 : 0;
    case kMsgProbeDump:
      return dumpProbe();
    case kMsgSlowPaste:
      gSlowPasteMs = static_cast<DWORD>(wp);
      return 1;
    case WM_DESTROY:
      stopProbe();
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace
}  // namespace quillmar::e2e

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace quillmar::e2e;
  const int argc = __argc;
  wchar_t** argv = __wargv;
  const wchar_t* focus = L"normal";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (lstrcmpW(argv[i], L"--focus") == 0) focus = argv[i + 1];
    if (lstrcmpW(argv[i], L"--probe-file") == 0) gProbeFile = argv[i + 1];
  }

  WNDCLASSW wc = {};
  wc.lpfnWndProc = mainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kTargetClass;
  RegisterClassW(&wc);
  // Fixed place on the virtual screen: no window manager moves it, so the
  // tests can click into the edits by screen coordinates.
  gMain = CreateWindowExW(0, kTargetClass, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                          900, 380, nullptr, nullptr, instance, nullptr);
  if (!gMain) return 1;
  SetForegroundWindow(gMain);
  if (const int id = editIdByName(focus)) SetFocus(GetDlgItem(gMain, id));

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (gFont) DeleteObject(gFont);
  return 0;
}
