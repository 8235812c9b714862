// Target window of the end-to-end tests: a normal edit, a password edit, an edit
// named "Address and search bar" and a multi-line edit, each under its label.
// Driven by quillmar-e2e-ctl through the messages of e2e_protocol.h. It can
// play a slow application that reads the clipboard long after Ctrl+V.
//
//   quillmar-e2e-target.exe [--focus normal|password|address|memo|cell|grid] [--probe-file PATH]
//
// "hosted" plays a UWP app whose focus moves between windowless parts.
// The cells "cell" and "gridedit" behave like a spreadsheet's cell editor with
// AutoComplete; "grid" opens "gridedit" on its first typed character. As a
// second input method (kMsgSecondIme) the target answers every physical "1"
// with two Backspaces and "á", as a VNI input method turns "a1" into "á".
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
#include <string_view>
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
DWORD gLateTabMs = 0;
bool gTabPending = false;
constexpr UINT_PTR kLateTabTimer = 31;
std::vector<MSG> gHeldInput;  // keys typed while the late Tab waits
bool gAutoCorrect = false;    // "normal" edits its own text, as AutoCorrect does
std::wstring gProbeFile;
int gHostedPart = 1;  // the part of "hosted" with the focus

struct ProbeRecord {
  char kind;  // 'k' key-down, 'c' text change
  long long ticks;
  int a, b;
};
std::mutex gProbeLock;
std::vector<ProbeRecord> gProbe;
bool gProbeArmed = false;
std::atomic<DWORD> gProbeThread = 0;

WNDPROC gCellBaseProc = nullptr;
bool gOwnQuery = false;  // the target itself reads a cell (for the controller's mirror)

// Keeps the hidden mirror of a suggesting cell up to date.
void mirrorCell(HWND cell) {
  wchar_t text[512];
  const LRESULT n =
      CallWindowProcW(gCellBaseProc, cell, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  text[n < 512 ? n : 511] = 0;
  if (HWND mirror = GetDlgItem(GetParent(cell), GetDlgCtrlID(cell) + kMirrorOffset)) {
    SetWindowTextW(mirror, text);
  }
}

bool startsWithNoCase(const wchar_t* entry, const std::wstring& text) {
  const std::size_t n = wcslen(entry);
  return n > text.size() && CompareStringOrdinal(entry, static_cast<int>(text.size()), text.c_str(),
                                                 static_cast<int>(text.size()), TRUE) == CSTR_EQUAL;
}

// After a typed character, the rest of the only entry that starts with the
// text so far, selected: a Backspace or a typed character replaces it.
void suggest(HWND cell) {
  wchar_t buffer[512];
  const LRESULT n =
      CallWindowProcW(gCellBaseProc, cell, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
  const std::wstring text(buffer, static_cast<std::size_t>(n));
  const wchar_t* only = nullptr;
  int matches = 0;
  for (const wchar_t* entry : kCellEntries) {
    if (startsWithNoCase(entry, text)) {
      only = entry;
      ++matches;
    }
  }
  if (matches != 1) return;
  const std::wstring rest(only + text.size());
  CallWindowProcW(gCellBaseProc, cell, EM_REPLACESEL, FALSE,
                  reinterpret_cast<LPARAM>(rest.c_str()));
  CallWindowProcW(gCellBaseProc, cell, EM_SETSEL, text.size(), -1);
}

LRESULT CALLBACK cellProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_GETSEL:
    case EM_GETLINE:
    case EM_LINELENGTH:
    case EM_GETLINECOUNT:
      // As spreadsheet and browser editors: nothing for other programs.
      if (InSendMessage() && !gOwnQuery) return 0;
      break;
    case WM_CHAR: {
      const LRESULT r = CallWindowProcW(gCellBaseProc, hwnd, msg, wp, lp);
      if (wp >= 0x20 && wp != 0x7F) suggest(hwnd);
      mirrorCell(hwnd);
      return r;
    }
    case WM_KILLFOCUS:
      if (GetDlgCtrlID(hwnd) == editIdByName(L"gridedit")) ShowWindow(hwnd, SW_HIDE);
      break;
    default:
      break;
  }
  const LRESULT r = CallWindowProcW(gCellBaseProc, hwnd, msg, wp, lp);
  if (msg == WM_SETTEXT || msg == WM_KEYDOWN || msg == EM_REPLACESEL || msg == WM_PASTE ||
      msg == WM_CLEAR || msg == WM_CUT) {
    mirrorCell(hwnd);
  }
  return r;
}

// The grid opens its cell editor with the typed character in it, as a
// spreadsheet does: the focus moves right after that first key.
LRESULT CALLBACK gridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_CHAR:
      if (wp >= 0x20 && wp != 0x7F) {
        HWND editor = GetDlgItem(GetParent(hwnd), editIdByName(L"gridedit"));
        CallWindowProcW(gCellBaseProc, editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        ShowWindow(editor, SW_SHOW);
        SetFocus(editor);
        SendMessageW(editor, WM_CHAR, wp, lp);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(
          dc, &r,
          reinterpret_cast<HBRUSH>(GetFocus() == hwnd ? COLOR_HIGHLIGHT + 1 : COLOR_WINDOW + 1));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void registerCellClasses(HINSTANCE instance) {
  WNDCLASSW wc{};
  GetClassInfoW(nullptr, L"EDIT", &wc);
  gCellBaseProc = wc.lpfnWndProc;
  wc.lpfnWndProc = cellProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"QuillmarE2ECellEdit";
  RegisterClassW(&wc);
  WNDCLASSW grid{};
  grid.lpfnWndProc = gridProc;
  grid.hInstance = instance;
  grid.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  grid.lpszClassName = L"QuillmarE2EGrid";
  RegisterClassW(&grid);
}

// ---- a second input method ----

std::thread gImeWorker;
std::atomic<DWORD> gImeThread = 0;
constexpr UINT kImeAnswer = WM_APP + 1;

void sendAnswer() {
  INPUT in[6] = {};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = VK_BACK;
    in[i].ki.dwFlags = (i % 2) ? KEYEVENTF_KEYUP : 0;
  }
  for (int i = 4; i < 6; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wScan = L'\u00E1';
    in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 5 ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(6, in, sizeof(INPUT));
}

LRESULT CALLBACK imeHook(int code, WPARAM wp, LPARAM lp) noexcept {
  if (code >= 0 && wp == WM_KEYDOWN) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    // The key goes on first; the answer follows it, as such input methods do.
    if (!(k->flags & LLKHF_INJECTED) && k->vkCode == '1') {
      PostThreadMessageW(GetCurrentThreadId(), kImeAnswer, 0, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void stopSecondIme() {
  if (!gImeWorker.joinable()) return;
  PostThreadMessageW(gImeThread, WM_QUIT, 0, 0);
  gImeWorker.join();
  gImeThread = 0;
}

bool startSecondIme() {
  stopSecondIme();
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool ok = false;
  gImeWorker = std::thread([ready, &ok] {
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, imeHook, GetModuleHandleW(nullptr), 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ok = hook != nullptr;
    gImeThread = GetCurrentThreadId();
    SetEvent(ready);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == kImeAnswer) {
        Sleep(5);
        sendAnswer();
      }
      DispatchMessageW(&msg);
    }
    if (hook) UnhookWindowsHookEx(hook);
  });
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  return ok;
}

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
  // A busy application: the Tab is handled late (its focus move waits for
  // other work, as in a browser whose page moves the focus), and the keys
  // typed meanwhile wait in the queue, so they reach the field the Tab moved to.
  if (gLateTabMs && GetDlgCtrlID(hwnd) == editIdByName(L"normal")) {
    if (msg == WM_KEYDOWN && wp == VK_TAB && !gTabPending) {
      gTabPending = true;
      SetTimer(GetParent(hwnd), kLateTabTimer, gLateTabMs, nullptr);
      return 0;
    }
    if (msg == WM_CHAR && wp == L'\t') return 0;
    if (gTabPending && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR)) {
      gHeldInput.push_back({hwnd, msg, wp, lp});
      return 0;
    }
  }
  if (gAutoCorrect && msg == WM_CHAR && wp == L')' &&
      GetDlgCtrlID(hwnd) == editIdByName(L"normal")) {
    const LRESULT r = CallWindowProcW(gEditProc, hwnd, msg, wp, lp);
    wchar_t text[512];
    const int n = GetWindowTextW(hwnd, text, 512);
    if (n >= 2 && text[n - 2] == L':') {
      SendMessageW(hwnd, EM_SETSEL, n - 2, n);
      SendMessageW(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\u263A"));
    }
    return r;
  }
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
  int gridY = 0;
  for (const EditInfo& e : kEdits) {
    const bool memo = e.id == editIdByName(L"memo");
    if (e.id == editIdByName(L"gridedit")) {
      HWND editor = CreateWindowExW(0, L"QuillmarE2ECellEdit", L"",
                                    WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 220, gridY, 640, 28,
                                    hwnd, reinterpret_cast<HMENU>(INT_PTR{e.id}), nullptr, nullptr);
      SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
      SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, hwnd,
                      reinterpret_cast<HMENU>(INT_PTR{e.id + kMirrorOffset}), nullptr, nullptr);
      continue;
    }
    if (e.id == editIdByName(L"grid")) gridY = y;
    HWND label =
        CreateWindowExW(0, L"Static", e.label, WS_CHILD | WS_VISIBLE, 12, y + 4, 200, 22, hwnd,
                        reinterpret_cast<HMENU>(INT_PTR{e.id + 100}), nullptr, nullptr);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    if (e.id == editIdByName(L"password")) style |= ES_PASSWORD;
    if (memo) style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
    const wchar_t* cls = isSuggestingCell(e.id)          ? L"QuillmarE2ECellEdit"
                         : e.id == editIdByName(L"grid") ? L"QuillmarE2EGrid"
                                                         : L"Edit";
    if (e.id == editIdByName(L"grid")) style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    // The grid's name is its own text; an edit's is the label before it.
    const wchar_t* text = e.id == editIdByName(L"grid") ? e.label : L"";
    HWND edit = CreateWindowExW(0, cls, text, style, 220, y, 640, memo ? 120 : 28, hwnd,
                                reinterpret_cast<HMENU>(INT_PTR{e.id}), nullptr, nullptr);
    if (isSuggestingCell(e.id)) {
      CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, hwnd,
                      reinterpret_cast<HMENU>(INT_PTR{e.id + kMirrorOffset}), nullptr, nullptr);
    }
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
    y += memo ? 132 : 40;
    if (cls != std::wstring_view(L"Edit")) continue;
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    gEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc)));
  }
}

void mirrorHostedPart(HWND main) {
  wchar_t text[512];
  GetWindowTextW(GetDlgItem(main, kHostedId), text, 512);
  SetWindowTextW(GetDlgItem(main, hostedPartMirrorId(gHostedPart)), text);
}

// The focus moves to another part as inside a UWP app's CoreWindow: the
// window keeps the keyboard focus, so no Win32 focus event is raised.
void focusHostedPart(HWND main, int part) {
  HWND edit = GetDlgItem(main, kHostedId);
  wchar_t text[512];
  GetWindowTextW(GetDlgItem(main, hostedPartMirrorId(part)), text, 512);
  gHostedPart = part;
  SetWindowTextW(edit, text);
  SendMessageW(edit, EM_SETSEL, lstrlenW(text), lstrlenW(text));
  SetPropW(edit, L"QuillmarUiaPart", reinterpret_cast<HANDLE>(INT_PTR{part}));
}

void createHostedMirrors(HWND main) {
  for (int part : {1, 2}) {
    CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, main,
                    reinterpret_cast<HMENU>(INT_PTR{hostedPartMirrorId(part)}), nullptr, nullptr);
  }
  SetPropW(GetDlgItem(main, kHostedId), L"QuillmarUiaPart", reinterpret_cast<HANDLE>(INT_PTR{1}));
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  switch (msg) {
    case WM_CREATE:
      createControls(hwnd);
      createHostedMirrors(hwnd);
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
        if (LOWORD(wp) == kHostedId) mirrorHostedPart(hwnd);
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
      if (static_cast<int>(wp) == editIdByName(L"grid")) {  // its text is its name
        HWND editor = GetDlgItem(hwnd, editIdByName(L"gridedit"));
        SetWindowTextW(editor, L"");
        ShowWindow(editor, SW_HIDE);
        return 1;
      }
      gOwnQuery = true;
      SetWindowTextW(edit, L"");
      gOwnQuery = false;
      if (static_cast<int>(wp) == kHostedId) {
        for (int part : {2, 1}) {
          SetWindowTextW(GetDlgItem(hwnd, hostedPartMirrorId(part)), L"");
          focusHostedPart(hwnd, part);
        }
      }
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
    case kMsgLateTab:
      gLateTabMs = static_cast<DWORD>(wp);
      return 1;
    case kMsgAutoCorrect:
      gAutoCorrect = wp != 0;
      return 1;
    case kMsgHostedPart:
      if (wp != 1 && wp != 2) return 0;
      focusHostedPart(hwnd, static_cast<int>(wp));
      return 1;
    case kMsgLimitText:
      SendMessageW(GetDlgItem(hwnd, editIdByName(L"normal")), EM_LIMITTEXT, wp, 0);
      return 1;
    case WM_TIMER:
      if (wp == kLateTabTimer) {
        KillTimer(hwnd, kLateTabTimer);
        gTabPending = false;
        HWND next = GetDlgItem(hwnd, editIdByName(L"password"));
        SetFocus(next);
        std::vector<MSG> held;
        held.swap(gHeldInput);
        for (const MSG& m : held) SendMessageW(next, m.message, m.wParam, m.lParam);
      }
      return 0;
    case kMsgSecondIme:
      if (wp) return startSecondIme() ? 1 : 0;
      stopSecondIme();
      return 1;
    case kMsgLayout: {
      wchar_t id[KL_NAMELENGTH];
      wsprintfW(id, L"%08X", static_cast<unsigned>(wp));
      HKL layout = LoadKeyboardLayoutW(id, KLF_ACTIVATE);
      if (layout) ActivateKeyboardLayout(layout, 0);
      return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFFFFFF);
    }
    case WM_DESTROY:
      stopSecondIme();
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
  registerCellClasses(instance);
  // Fixed place on the virtual screen: no window manager moves it, so the
  // tests can click into the edits by screen coordinates.
  gMain = CreateWindowExW(0, kTargetClass, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                          900, 460, nullptr, nullptr, instance, nullptr);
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
