// Controller of the end-to-end tests (console program, run under Wine by the
// shell harness). Output goes to standard output as raw UTF-8 bytes, without a
// line end unless the command prints lines. Exit code 0 on success, 1 when the
// window, control or data was not found, 2 on a usage error.
//
//   get EDIT            text of a target edit (exact)
//   clear EDIT          empty a target edit and its paste count
//   focus EDIT          make the target foreground and focus the edit
//   pastes EDIT         WM_PASTE messages the edit received since its last clear
//   rect EDIT           screen rectangle of the edit: "left top right bottom"
//   probe-arm           install the target's timing hook
//   probe-dump          write the timing records to the target's --probe-file
//   echo ARG            ARG back (checks how arguments reach Windows programs)
//   uia                 the UI Automation answer for the focused element, as the
//                       input method reads it (needs the stand-in registered)
//   uia-declare EDIT TYPE VALUE [CLASS [ID]]
//                       make the stand-in answer for a target edit like a control
//                       of another application: control type TYPE (0: its own),
//                       Value pattern VALUE (0: its own, 1 writable, 2 read-only,
//                       3 none), UI Automation class name and automation id
//                       ("-" or missing: its own)
//   uia-calls CLASS     calls the process of the window of CLASS made to the
//                       stand-in: "calls readings" (wine_support/uia_calls.h)
//   uia-delay MS        every reading of the focused element through the stand-in
//                       waits MS ms first, as in a busy application
//   uia-fail 1|0        every reading of the focused element through the stand-in
//                       fails, as with a hung application
//   uia-last            when the last reading through the stand-in answered, in
//                       microseconds of the clock of the target's timing probe
//   foreground          class and title of the foreground window and its focus
//   windows             visible top-level windows: "hwnd pid class|title" lines
//   rect-of TITLE       screen rectangle of the first visible top-level window
//                       whose title contains TITLE ("=TITLE": is exactly TITLE)
//   client-of TITLE     the same for its client area
//   rect-class CLASS    screen rectangle of the visible top-level window of CLASS
//   click TITLE BUTTON  press the button whose text (without "&") is BUTTON in
//                       the first visible top-level window whose title contains TITLE
//   texts TITLE         "class|text" of the child windows of that window
//   edit-of TITLE       text of the first edit in that window (exact)
//   pid-of CLASS        process id of the first window of that class
//   clip-formats        clipboard format names, one a line
//   clip-text           CF_UNICODETEXT as UTF-8
//   clip-png            the bytes of the registered "PNG" format
//   clip-bmp            CF_DIB as a .bmp file
//   clip-private        the formats that keep content out of the clipboard
//                       history, the cloud clipboard and clipboard monitors, one
//                       a line: "NAME VALUE" (the DWORD held), "NAME absent"
//   clip-set TEXT       put TEXT on the clipboard as a user's copy would
//   slow-paste MS       the target's edits read a paste only MS ms after it came
//   late-tab MS         a Tab in the target's "normal" edit is handled MS ms late
//                       and moves the focus to "password"
//   second-ime 1|0      the target answers each physical "1" with two Backspaces
//                       and "á", as a second (VNI) input method would
//   layout HEX          the target activates keyboard layout HEX (e.g. 042A);
//                       prints its thread's layout afterwards
//   forge CLASS         post the private messages that carry heap pointers
//                       (0x8003, 0x800A, 0x800C to the window of CLASS, 0x800B
//                       to every thread of its process) with made-up pointers;
//                       prints how many posts were accepted
//   forge-quit CLASS    post WM_QUIT to every thread of the process of the
//                       window of CLASS; prints how many posts were accepted
//   forge-hotkeys CLASS post WM_HOTKEY 1, 2 and 11..19 (as Ctrl+Alt+key) to
//                       every thread of that process and to the window; prints
//                       how many posts were accepted
//   drop-keyboard-hook CLASS
//                       ask a test build of the program (window of CLASS) to
//                       remove its keyboard hook
//   inject-key VK       press and release virtual key VK (decimal) through
//                       SendInput, as an on-screen keyboard or a macro tool does
//   late-owner SECONDS MS
//                       for SECONDS, own the clipboard with a text that is
//                       rendered only when read, MS ms late (as a range copied in
//                       a spreadsheet); prints "ready" once it owns it
//   hold-clipboard MS SECONDS
//                       for SECONDS, open the clipboard for MS ms after every
//                       change, as clipboard history does; prints "ready" once
//                       listening, then the number of holds
//   hide-keyup VK SECONDS
//                       the next real key-up of VK (hex or decimal) within
//                       SECONDS is hidden from the input method's hook: it is
//                       swallowed and sent again carrying the program's own
//                       marker, so the system sees the key go up and the hook
//                       lets it pass unrecorded, as after the lock screen;
//                       prints "ready", then "hidden"; exit 1 when none came
//   stand-in CLASS SECONDS
//                       for SECONDS, a window "Quillmar E2E Stand-in" of CLASS
//                       with a focused edit, brought to the foreground (a test
//                       build of the program treats some classes specially);
//                       prints "ready" once shown
//   title TEXT          set the target window's title (as a browser's tab switch does)
//   program-mode        text of the program's "Vi / En" button: its mode now
//   autocorrect 1|0     the target's "normal" edit turns a typed ":)" into "☺",
//                       as a word processor's AutoCorrect does
//   limit-text N        the target's "normal" edit takes at most N characters
//                       (EM_LIMITTEXT; 0: the default)
//   uia-focus-events CLASS
//                       focus-changed events the stand-in handed to the process
//                       of the window of CLASS
//   hosted-part N       part N (1|2) of "hosted" gets the focus, as inside a UWP
//                       app: no Win32 focus event
//   part-text N         text of part N of "hosted" (exact)
//   uia-text EDIT MODE  the stand-in gives EDIT a Text pattern (1: caret in
//                       writable text, 2: no selection, 3: read-only text, 0: none)
//   set-text EDIT TEXT  EDIT holds TEXT, the caret at its end (a console's prompt)
//   password-char EDIT CODE
//                       EDIT masks with character CODE; 0 shows the text (a
//                       password input's "show" button)

// initguid.h must come right before the header whose GUIDs it defines.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <ole2.h>
#include <oleauto.h>
#include <uiautomationclient.h>
// clang-format on

#include <tlhelp32.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "tests/e2e/e2e_protocol.h"
#include "wine_support/uia_calls.h"

namespace quillmar::e2e {
namespace {

void writeOut(const void* data, size_t size) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(out, p, static_cast<DWORD>(size), &n, nullptr) || n == 0) return;
    p += n;
    size -= n;
  }
}

std::string toUtf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

void print(const std::wstring& w) {
  const std::string s = toUtf8(w);
  writeOut(s.data(), s.size());
}

std::wstring windowText(HWND hwnd) {
  wchar_t buf[512] = {};
  InternalGetWindowText(hwnd, buf, 512);
  return buf;
}

std::wstring className(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

// Sets or, for 0, removes a window property the stand-in reads.
void declare(HWND hwnd, const wchar_t* what, LONG_PTR value) {
  if (value) {
    SetPropW(hwnd, what, reinterpret_cast<HANDLE>(value));
  } else {
    RemovePropW(hwnd, what);
  }
}

LONG_PTR atomOrNone(int argc, wchar_t** argv, int i) {
  if (i >= argc || lstrcmpW(argv[i], L"-") == 0) return 0;
  return GlobalAddAtomW(argv[i]);
}

HWND targetEdit(const wchar_t* name, HWND* main = nullptr);

int cmdUiaDeclare(int argc, wchar_t** argv) {
  if (argc < 5) return 2;
  HWND edit = targetEdit(argv[2]);
  if (!edit) return 1;
  declare(edit, L"QuillmarUiaControlType", _wtoi(argv[3]));
  declare(edit, L"QuillmarUiaValue", _wtoi(argv[4]));
  declare(edit, L"QuillmarUiaClassName", atomOrNone(argc, argv, 5));
  declare(edit, L"QuillmarUiaAutomationId", atomOrNone(argc, argv, 6));
  return 0;
}

// Sets one field of the stand-in's shared table.
int setUiaField(LONG quillmar::UiaCallTable::*field, LONG value) {
  HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(quillmar::UiaCallTable), quillmar::kUiaCallTableName);
  if (!map) return 1;
  auto* table = static_cast<quillmar::UiaCallTable*>(
      MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(quillmar::UiaCallTable)));
  if (!table) return 1;
  InterlockedExchange(&(table->*field), value);
  UnmapViewOfFile(table);
  // The mapping lives while a process has it open: the program's stand-in does.
  CloseHandle(map);
  return 0;
}

int cmdUiaDelay(const wchar_t* ms) {
  return setUiaField(&quillmar::UiaCallTable::readingDelayMs, _wtoi(ms));
}

int cmdUiaLast() {
  HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, quillmar::kUiaCallTableName);
  if (!map) return 1;
  const auto* table = static_cast<const quillmar::UiaCallTable*>(
      MapViewOfFile(map, FILE_MAP_READ, 0, 0, sizeof(quillmar::UiaCallTable)));
  if (!table) {
    CloseHandle(map);
    return 1;
  }
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  const long long t = table->lastReadingQpc;
  print(std::to_wstring(t / f.QuadPart * 1000000 + t % f.QuadPart * 1000000 / f.QuadPart));
  UnmapViewOfFile(table);
  CloseHandle(map);
  return 0;
}

// Prints what `say` makes of the call-table slot of the process that owns the
// window of class `cls`; 1 when there is no such window or slot.
template <typename Say>
int printUiaSlotWith(const wchar_t* cls, Say say) {
  HWND hwnd = FindWindowW(cls, nullptr);
  DWORD pid = 0;
  if (!hwnd || !GetWindowThreadProcessId(hwnd, &pid)) return 1;
  HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, quillmar::kUiaCallTableName);
  if (!map) return 1;
  const auto* table = static_cast<const quillmar::UiaCallTable*>(
      MapViewOfFile(map, FILE_MAP_READ, 0, 0, sizeof(quillmar::UiaCallTable)));
  int rc = 1;
  if (table) {
    for (const quillmar::UiaCallSlot& slot : table->slots) {
      if (slot.pid != static_cast<LONG>(pid)) continue;
      print(say(slot));
      rc = 0;
      break;
    }
    UnmapViewOfFile(table);
  }
  CloseHandle(map);
  return rc;
}

// `field` of the slot of the process that owns the window of class `cls`.
int printUiaSlot(const wchar_t* cls, LONG quillmar::UiaCallSlot::*field) {
  return printUiaSlotWith(
      cls, [field](const quillmar::UiaCallSlot& slot) { return std::to_wstring(slot.*field); });
}

int cmdUiaCalls(const wchar_t* cls) {
  return printUiaSlotWith(cls, [](const quillmar::UiaCallSlot& slot) {
    return std::to_wstring(slot.calls) + L" " + std::to_wstring(slot.readings);
  });
}

// By class alone: a case may change the target's title.
HWND targetEdit(const wchar_t* name, HWND* main) {
  HWND top = FindWindowW(kTargetClass, nullptr);
  if (main) *main = top;
  const int id = editIdByName(name);
  return top && id ? GetDlgItem(top, id) : nullptr;
}

LRESULT sendTarget(UINT msg, WPARAM wp, bool* ok) {
  HWND top = FindWindowW(kTargetClass, nullptr);
  DWORD_PTR result = 0;
  *ok = top && SendMessageTimeoutW(top, msg, wp, 0, SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

// A title pattern is a part of the title, or with a leading "=" the whole title.
bool titleMatches(HWND hwnd, const wchar_t* pattern) {
  const std::wstring title = windowText(hwnd);
  if (pattern[0] == L'=') return title == pattern + 1;
  return title.find(pattern) != std::wstring::npos;
}

struct FindTitle {
  const wchar_t* part;
  HWND found;
};

HWND topWindowWithTitle(const wchar_t* part) {
  FindTitle f{part, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* state = reinterpret_cast<FindTitle*>(lp);
        if (!IsWindowVisible(hwnd)) return TRUE;
        if (!titleMatches(hwnd, state->part)) return TRUE;
        state->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::wstring withoutAmpersand(std::wstring s) {
  std::wstring r;
  for (wchar_t c : s)
    if (c != L'&') r += c;
  return r;
}

HWND buttonWithText(HWND top, const wchar_t* text) {
  struct Find {
    const wchar_t* text;
    HWND found;
  } f{text, nullptr};
  EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* state = reinterpret_cast<Find*>(lp);
        if (_wcsicmp(className(hwnd).c_str(), L"Button") != 0) return TRUE;
        if (_wcsicmp(withoutAmpersand(windowText(hwnd)).c_str(), state->text) != 0) return TRUE;
        state->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// The first visible top-level window whose title contains title and which has
// the button; several windows may share words of their titles.
int cmdClick(const wchar_t* title, const wchar_t* button) {
  struct Find {
    const wchar_t* title;
    const wchar_t* button;
    HWND found;
  } f{title, button, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* state = reinterpret_cast<Find*>(lp);
        if (!IsWindowVisible(hwnd)) return TRUE;
        if (!titleMatches(hwnd, state->title)) return TRUE;
        state->found = buttonWithText(hwnd, state->button);
        return state->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  if (!f.found) return 1;
  // What a click does for a push button: WM_COMMAND/BN_CLICKED to its parent.
  PostMessageW(GetParent(f.found), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(f.found), BN_CLICKED),
               reinterpret_cast<LPARAM>(f.found));
  return 0;
}

int cmdWindows() {
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        if (!IsWindowVisible(hwnd)) return TRUE;
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        wchar_t head[64];
        swprintf(head, 64, L"%p %lu ", static_cast<void*>(hwnd), static_cast<unsigned long>(pid));
        print(head + className(hwnd) + L"|" + windowText(hwnd) + L"\n");
        return TRUE;
      },
      0);
  return 0;
}

int printRect(HWND hwnd) {
  RECT r;
  if (!hwnd || !GetWindowRect(hwnd, &r)) return 1;
  wchar_t buf[80];
  swprintf(buf, 80, L"%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
  print(buf);
  return 0;
}

int cmdForeground() {
  HWND fg = GetForegroundWindow();
  if (!fg) {
    print(L"none\n");
    return 1;
  }
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(fg, nullptr), &info);
  std::wstring line = className(fg) + L"|" + windowText(fg) + L"|focus=";
  if (info.hwndFocus)
    line += className(info.hwndFocus) + L"#" + std::to_wstring(GetDlgCtrlID(info.hwndFocus));
  print(line + L"\n");
  return 0;
}

int cmdUia() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IUIAutomation* uia = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IUIAutomation, reinterpret_cast<void**>(&uia));
  wchar_t buf[160];
  if (FAILED(hr)) {
    swprintf(buf, 160, L"create failed 0x%08lx\n", static_cast<unsigned long>(hr));
    print(buf);
    return 1;
  }
  IUIAutomationElement* el = nullptr;
  hr = uia->GetFocusedElement(&el);
  if (FAILED(hr) || !el) {
    swprintf(buf, 160, L"no focused element 0x%08lx\n", static_cast<unsigned long>(hr));
    print(buf);
    uia->Release();
    return 1;
  }
  CONTROLTYPEID type = 0;
  BOOL password = 1, enabled = 0;
  BSTR name = nullptr;
  el->get_CurrentControlType(&type);
  el->get_CurrentIsPassword(&password);
  el->get_CurrentIsEnabled(&enabled);
  el->get_CurrentName(&name);
  swprintf(buf, 160, L"type=%d password=%d enabled=%d name=", type, password ? 1 : 0,
           enabled ? 1 : 0);
  print(buf + std::wstring(name ? name : L"") + L"\n");
  SysFreeString(name);
  el->Release();
  uia->Release();
  CoUninitialize();
  return 0;
}

struct Clipboard {
  bool open = false;
  Clipboard() {
    for (int i = 0; i < 50 && !open; ++i) {
      open = OpenClipboard(nullptr);
      if (!open) Sleep(20);
    }
  }
  ~Clipboard() {
    if (open) CloseClipboard();
  }
};

int cmdClip(const std::wstring& what) {
  Clipboard clip;
  if (!clip.open) return 1;
  if (what == L"clip-private") {
    for (const wchar_t* name : {L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard",
                                L"ExcludeClipboardContentFromMonitorProcessing"}) {
      HANDLE h = GetClipboardData(RegisterClipboardFormatW(name));
      const void* p = h ? GlobalLock(h) : nullptr;
      std::wstring value = L"absent";
      if (p && GlobalSize(h) >= sizeof(DWORD)) {
        value = std::to_wstring(*static_cast<const DWORD*>(p));
      } else if (p) {
        value = L"short";
      }
      if (p) GlobalUnlock(h);
      print(std::wstring(name) + L" " + value + L"\n");
    }
    return 0;
  }
  if (what == L"clip-formats") {
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
      wchar_t name[128] = {};
      if (!GetClipboardFormatNameW(f, name, 128)) swprintf(name, 128, L"#%u", f);
      print(std::wstring(name) + L"\n");
    }
    return 0;
  }
  UINT format = what == L"clip-text"  ? CF_UNICODETEXT
                : what == L"clip-bmp" ? CF_DIB
                                      : RegisterClipboardFormatW(L"PNG");
  HANDLE h = GetClipboardData(format);
  if (!h) return 1;
  const void* p = GlobalLock(h);
  const size_t size = GlobalSize(h);
  if (!p) return 1;
  if (format == CF_UNICODETEXT) {
    print(static_cast<const wchar_t*>(p));
  } else if (format == CF_DIB) {
    const auto* info = static_cast<const BITMAPINFOHEADER*>(p);
    DWORD offset =
        info->biSize + (info->biCompression == BI_BITFIELDS ? 12 : 0) + info->biClrUsed * 4;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof file + size);
    file.bfOffBits = static_cast<DWORD>(sizeof file + offset);
    writeOut(&file, sizeof file);
    writeOut(p, size);
  } else {
    writeOut(p, size);
  }
  GlobalUnlock(h);
  return 0;
}

// Pointers the program never handed out: small numbers, an unmapped address,
// a readable system page, and one inside this process's own memory.
int cmdForge(const wchar_t* windowClass) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  static std::wstring ours(L"not the program's");
  const LPARAM forged[] = {1, 0x10000, static_cast<LPARAM>(0xDEADBEEF), 0x7FFE0000,
                           reinterpret_cast<LPARAM>(&ours)};
  int posted = 0;
  for (LPARAM lp : forged) {
    for (UINT message : {0x8003u, 0x800Au, 0x800Cu}) posted += PostMessageW(window, message, 0, lp);
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    for (LPARAM lp : forged) posted += PostThreadMessageW(entry.th32ThreadID, 0x800B, 0, lp);
  }
  CloseHandle(snapshot);
  print(std::to_wstring(posted) + L"\n");
  return posted > 0 ? 0 : 1;
}

// Posts to every thread of the process that owns the window of CLASS.
template <typename Post>
int postToThreads(const wchar_t* windowClass, Post post) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  int posted = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == pid) posted += post(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  print(std::to_wstring(posted) + L"\n");
  return posted > 0 ? 0 : 1;
}

int cmdForgeHotkeys(const wchar_t* windowClass) {
  HWND window = FindWindowW(windowClass, nullptr);
  const int ids[] = {1, 2, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  auto lParamOf = [](int id) {
    const UINT vk = id == 1 ? '0' : id == 2 ? 'K' : static_cast<UINT>(id + 38);
    return MAKELPARAM(MOD_CONTROL | MOD_ALT, vk);
  };
  if (window) {
    for (int id : ids) PostMessageW(window, WM_HOTKEY, static_cast<WPARAM>(id), lParamOf(id));
  }
  return postToThreads(windowClass, [&](DWORD thread) {
    int n = 0;
    for (int id : ids) {
      n += PostThreadMessageW(thread, WM_HOTKEY, static_cast<WPARAM>(id), lParamOf(id)) ? 1 : 0;
    }
    return n;
  });
}

// hold-clipboard: a message-only window listening for clipboard changes.
int holdMs = 0;
int holds = 0;

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLIPBOARDUPDATE) {
    // The writer may still be checking the clipboard for a moment.
    bool open = false;
    for (int i = 0; i < 20 && !(open = OpenClipboard(hwnd) != 0); ++i) Sleep(1);
    if (open) {
      ++holds;
      Sleep(static_cast<DWORD>(holdMs));
      CloseClipboard();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Pumps messages until `seconds` pass or `done` is set.
void pumpFor(int seconds, const bool* done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  while (!(done && *done) && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// late-owner: owns the clipboard with its text rendered only when asked, late.
int renderMs = 0;
constexpr wchar_t kLateText[] = L"Bảng tính sao chép muộn";

void renderLateText() {
  Sleep(static_cast<DWORD>(renderMs));
  const size_t bytes = sizeof kLateText;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  memcpy(GlobalLock(memory), kLateText, bytes);
  GlobalUnlock(memory);
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
}

LRESULT CALLBACK lateOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_RENDERFORMAT && wp == CF_UNICODETEXT) {
    renderLateText();
    return 0;
  }
  if (msg == WM_RENDERALLFORMATS) {
    if (OpenClipboard(hwnd)) {
      if (GetClipboardOwner() == hwnd) renderLateText();
      CloseClipboard();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int cmdLateOwner(const wchar_t* seconds, const wchar_t* ms) {
  renderMs = _wtoi(ms);
  WNDCLASSW wc{};
  wc.lpfnWndProc = lateOwnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuillmarE2ELateOwner";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
  if (!hwnd || !OpenClipboard(hwnd)) return 1;
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, nullptr);  // rendered when someone reads it
  CloseClipboard();
  print(L"ready\n");
  pumpFor(_wtoi(seconds), nullptr);
  return 0;
}

int cmdHoldClipboard(const wchar_t* ms, const wchar_t* seconds) {
  holdMs = _wtoi(ms);
  WNDCLASSW wc{};
  wc.lpfnWndProc = holderProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuillmarE2EClipboardHolder";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
  if (!hwnd || !AddClipboardFormatListener(hwnd)) return 1;
  print(L"ready\n");
  pumpFor(_wtoi(seconds), nullptr);
  RemoveClipboardFormatListener(hwnd);
  DestroyWindow(hwnd);
  print(std::to_wstring(holds) + L"\n");
  return 0;
}

// hide-keyup: a low-level hook installed after the program's runs before it.
DWORD hiddenVk = 0;
bool keyUpHidden = false;
constexpr ULONG_PTR kProgramMarker = 0x514C4D52;

LRESULT CALLBACK hideProc(int code, WPARAM wp, LPARAM lp) {
  const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
  if (code >= 0 && !keyUpHidden && key->vkCode == hiddenVk && !(key->flags & LLKHF_INJECTED) &&
      (wp == WM_KEYUP || wp == WM_SYSKEYUP)) {
    keyUpHidden = true;
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    return 1;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

int cmdHideKeyUp(const wchar_t* vk, const wchar_t* seconds) {
  hiddenVk = static_cast<DWORD>(wcstoul(vk, nullptr, 0));
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, hideProc, GetModuleHandleW(nullptr), 0);
  if (!hook) return 1;
  print(L"ready\n");
  pumpFor(_wtoi(seconds), &keyUpHidden);
  UnhookWindowsHookEx(hook);
  if (!keyUpHidden) return 1;
  INPUT up{};
  up.type = INPUT_KEYBOARD;
  up.ki.wVk = static_cast<WORD>(hiddenVk);
  up.ki.wScan = static_cast<WORD>(MapVirtualKeyW(hiddenVk, MAPVK_VK_TO_VSC));
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  up.ki.dwExtraInfo = kProgramMarker;
  if (SendInput(1, &up, sizeof up) != 1) return 1;
  print(L"hidden\n");
  return 0;
}

int cmdStandIn(const wchar_t* windowClass, const wchar_t* seconds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = windowClass;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, windowClass, L"Quillmar E2E Stand-in", WS_OVERLAPPEDWINDOW, 700,
                              420, 360, 160, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 320, 26,
                              hwnd, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(edit);
  print(L"ready\n");
  pumpFor(_wtoi(seconds), nullptr);
  DestroyWindow(hwnd);
  return 0;
}

int run(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring cmd = argv[1];
  const wchar_t* arg = argc > 2 ? argv[2] : L"";
  bool ok = false;
  if (cmd == L"get") {
    HWND top = nullptr;
    HWND edit = targetEdit(arg, &top);
    // A suggesting cell answers nobody: its text is mirrored in a static.
    if (edit && isSuggestingCell(editIdByName(arg))) {
      edit = GetDlgItem(top, editIdByName(arg) + kMirrorOffset);
    }
    if (!edit) return 1;
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &len)) return 1;
    std::wstring text(len + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(edit, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 10000, &got))
      return 1;
    text.resize(got);
    print(text);
    return 0;
  }
  if (cmd == L"clear" || cmd == L"focus" || cmd == L"pastes") {
    const int id = editIdByName(arg);
    if (!id) return 2;
    const UINT msg = cmd == L"clear" ? kMsgClear : cmd == L"focus" ? kMsgFocus : kMsgPastes;
    const LRESULT r = sendTarget(msg, static_cast<WPARAM>(id), &ok);
    if (!ok) return 1;
    if (cmd == L"pastes") print(std::to_wstring(r));
    return r >= 0 ? 0 : 1;
  }
  if (cmd == L"rect") return printRect(targetEdit(arg));
  if (cmd == L"probe-arm") return sendTarget(kMsgProbeArm, 0, &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"probe-dump") {
    const LRESULT n = sendTarget(kMsgProbeDump, 0, &ok);
    if (!ok || n < 0) return 1;
    print(std::to_wstring(n));
    return 0;
  }
  if (cmd == L"echo") {
    print(arg);
    return 0;
  }
  if (cmd == L"uia") return cmdUia();
  if (cmd == L"uia-declare") return cmdUiaDeclare(argc, argv);
  if (cmd == L"uia-calls") return cmdUiaCalls(arg);
  if (cmd == L"uia-delay") return cmdUiaDelay(arg);
  if (cmd == L"uia-fail") return setUiaField(&quillmar::UiaCallTable::readingsFail, _wtoi(arg));
  if (cmd == L"uia-last") return cmdUiaLast();
  if (cmd == L"foreground") return cmdForeground();
  if (cmd == L"windows") return cmdWindows();
  if (cmd == L"rect-of") return printRect(topWindowWithTitle(arg));
  if (cmd == L"client-of") {
    HWND hwnd = topWindowWithTitle(arg);
    RECT r;
    if (!hwnd || !GetClientRect(hwnd, &r)) return 1;
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    wchar_t buf[80];
    swprintf(buf, 80, L"%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    print(buf);
    return 0;
  }
  if (cmd == L"rect-class") {
    HWND hwnd = FindWindowW(arg, nullptr);
    return printRect(hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr);
  }
  if (cmd == L"click" && argc > 3) return cmdClick(arg, argv[3]);
  if (cmd == L"edit-of") {
    HWND top = topWindowWithTitle(arg);
    HWND edit = top ? FindWindowExW(top, nullptr, L"Edit", nullptr) : nullptr;
    if (!edit) return 1;
    wchar_t text[512] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 10000, &got))
      return 1;
    print(std::wstring(text, got));
    return 0;
  }
  if (cmd == L"texts") {
    HWND top = topWindowWithTitle(arg);
    if (!top) return 1;
    EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM) -> BOOL {
          const std::wstring text = windowText(hwnd);
          if (!text.empty()) print(className(hwnd) + L"|" + text + L"\n");
          return TRUE;
        },
        0);
    return 0;
  }
  if (cmd == L"pid-of") {
    HWND hwnd = FindWindowW(arg, nullptr);
    DWORD pid = 0;
    if (!hwnd || !GetWindowThreadProcessId(hwnd, &pid)) return 1;
    print(std::to_wstring(pid));
    return 0;
  }
  if (cmd == L"clip-set" && argc > 2) {
    // An owner window: with none, SetClipboardData after EmptyClipboard fails.
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool open = false;
    for (int i = 0; i < 50 && !(open = OpenClipboard(owner)); ++i) Sleep(20);
    if (!open) return 1;
    const std::wstring text = arg;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory) return 1;
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!set) GlobalFree(memory);
    CloseClipboard();
    DestroyWindow(owner);
    return set ? 0 : 1;
  }
  if (cmd.rfind(L"clip-", 0) == 0) return cmdClip(cmd);
  if (cmd == L"second-ime") return sendTarget(kMsgSecondIme, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"layout") {
    const LRESULT r = sendTarget(kMsgLayout, wcstoul(arg, nullptr, 16), &ok);
    if (!ok) return 1;
    wchar_t hex[16];
    wsprintfW(hex, L"%08X", static_cast<unsigned>(r));
    print(hex);
    return 0;
  }
  if (cmd == L"slow-paste") return sendTarget(kMsgSlowPaste, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"uia-focus-events") return printUiaSlot(arg, &quillmar::UiaCallSlot::focusEvents);
  if (cmd == L"hosted-part") return sendTarget(kMsgHostedPart, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"part-text") {
    HWND top = FindWindowW(kTargetClass, nullptr);
    const int part = _wtoi(arg);
    HWND mirror =
        top && (part == 1 || part == 2) ? GetDlgItem(top, hostedPartMirrorId(part)) : nullptr;
    if (!mirror) return 1;
    wchar_t text[512] = {};
    GetWindowTextW(mirror, text, 512);
    print(text);
    return 0;
  }
  if (cmd == L"late-tab") return sendTarget(kMsgLateTab, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"forge") return cmdForge(arg);
  if (cmd == L"forge-quit") {
    return postToThreads(
        arg, [](DWORD thread) { return PostThreadMessageW(thread, WM_QUIT, 0, 0) ? 1 : 0; });
  }
  if (cmd == L"forge-hotkeys") return cmdForgeHotkeys(arg);
  if (cmd == L"drop-keyboard-hook") {
    HWND window = FindWindowW(arg, nullptr);
    const UINT message = RegisterWindowMessageW(L"QuillmarTestDropKeyboardHook");
    return window && message && PostMessageW(window, message, 0, 0) ? 0 : 1;
  }
  if (cmd == L"hold-clipboard" && argc > 3) return cmdHoldClipboard(arg, argv[3]);
  if (cmd == L"late-owner" && argc > 3) return cmdLateOwner(arg, argv[3]);
  if (cmd == L"inject-key") {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
      in[i].type = INPUT_KEYBOARD;
      in[i].ki.wVk = static_cast<WORD>(_wtoi(arg));
      in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    return SendInput(2, in, sizeof(INPUT)) == 2 ? 0 : 1;
  }
  if (cmd == L"hide-keyup" && argc > 3) return cmdHideKeyUp(arg, argv[3]);
  if (cmd == L"stand-in" && argc > 3) return cmdStandIn(arg, argv[3]);
  if (cmd == L"title" && argc > 2) {
    HWND target = FindWindowW(kTargetClass, nullptr);
    DWORD_PTR ignored = 0;
    return target && SendMessageTimeoutW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arg),
                                         SMTO_ABORTIFHUNG, 10000, &ignored)
               ? 0
               : 1;
  }
  if (cmd == L"program-mode") {
    HWND button = GetDlgItem(FindWindowW(L"QuillmarRevuzeverarWindows", nullptr), 100);
    if (!button) return 1;
    print(windowText(button));
    return 0;
  }
  if (cmd == L"autocorrect") return sendTarget(kMsgAutoCorrect, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"limit-text") return sendTarget(kMsgLimitText, _wtoi(arg), &ok) == 1 && ok ? 0 : 1;
  if (cmd == L"uia-text" && argc > 3) {
    HWND edit = targetEdit(arg);
    if (!edit) return 1;
    declare(edit, L"QuillmarUiaText", _wtoi(argv[3]));
    return 0;
  }
  if (cmd == L"set-text" && argc > 3) {
    HWND edit = targetEdit(arg);
    if (!edit || !SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]))) return 1;
    SendMessageW(edit, EM_SETSEL, lstrlenW(argv[3]), lstrlenW(argv[3]));
    return 0;
  }
  if (cmd == L"password-char" && argc > 3) {
    HWND edit = targetEdit(arg);
    if (!edit) return 1;
    SendMessageW(edit, EM_SETPASSWORDCHAR, _wtoi(argv[3]), 0);
    InvalidateRect(edit, nullptr, TRUE);
    return 0;
  }
  return 2;
}

}  // namespace
}  // namespace quillmar::e2e

int wmain(int argc, wchar_t** argv) { return quillmar::e2e::run(argc, argv); }
