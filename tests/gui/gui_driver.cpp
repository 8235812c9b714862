// Drives the real program under Wine from outside, like a user with a very
// steady hand: starts it, sets texts, posts commands, answers message boxes
// and menus, and checks controls, settings.ini, library.json and the Run value.
//
//   gui_driver <script.txt> [output folder]
//
// One command per line, words separated by spaces, "quoted words" with \n \r
// \t \" \\ escapes, # comments. Every check waits up to 5 s for its condition
// (the program answers posted commands in its own time) and the script stops
// at the first failure, exit code 1.
#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ui/palette.h"

using quillmar::Role;

namespace fs = std::filesystem;

namespace {

// start() looks for windows of this class and then compares process ids, since the class name
// alone would also match a second instance.
constexpr wchar_t kMainClass[] = L"QuillmarRevuzeverarWindows";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// reset-data deletes this value, set-run writes it and expect-run reads it back, each under
// kRunKey of the current user.
constexpr wchar_t kRunValue[] = L"QuillmarRevuzeverar";

// Converts in two passes: the first call gets no buffer and returns the length in UTF-16 units,
// the second fills a string of that length. The length is passed explicitly, so no terminator is
// counted: the two bytes of "é" give a string of one unit. Empty input returns early because the
// Windows call treats a length of 0 as an error.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The way back, with the same two passes, used to put texts read from windows, the clipboard and
// the registry into failure messages.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// Splits by hand so that quoted words keep their spaces: set 12 "a b" # note gives the three words
// set, 12 and a b. A # starts a comment only where a word would begin, so a#b stays one word. A
// quote left open runs to the end of the line.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char next = line[++i];
          word += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        } else {
          word += line[i];
        }
      }
      // Steps over the closing quote. After an open quote this leaves i one past the end, which
      // the loop conditions, written with < and >=, still handle.
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    // An empty pair of quotes is pushed as an empty word, so a script can set or expect an empty
    // text without shifting the words after it.
    words.push_back(word);
  }
  return words;
}

// Polls the condition about every 25 ms and returns as soon as it holds. The condition runs at
// least once, and once more after the last sleep, so a late success still counts. It is called
// repeatedly and must bear that; callers let it store its last reading in a captured variable,
// which then appears in the failure message.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

// Holds what lasts from one script line to the next: the running program, the window that commands
// aim at, the saved DPI values and a pending session query. run() carries out one command and
// leaves the reason in `error` when it fails. stop() has to run before the object is destroyed,
// because destroying a std::thread that is still joinable ends the driver.
struct Driver {
  fs::path binFolder;
  fs::path outFolder;
  fs::path scriptFolder;  // put-file names files relative to the script
  PROCESS_INFORMATION program{};
  // The window that control() and most commands work on. start() finds it, stop() clears it, and
  // the `in` command points it at another window for the length of one command.
  HWND main = nullptr;
  std::string error;  // why the current command failed

  // Returns false so that a command can record its reason and fail in one statement, return
  // fail("...").
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }

  fs::path dataFolder() const {
    PWSTR local = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
      folder = fs::path(local) / L"QuillmarRevuzeverarBeta";
    // The shell allocates the path and the caller must free it, also after a failure;
    // CoTaskMemFree accepts null.
    CoTaskMemFree(local);
    return folder;
  }

  // Looks among the direct children of `main` only, and gives null for an id that is not there.
  HWND control(int id) const { return GetDlgItem(main, id); }

  // Where Wine reads the screen's DPI; what set-dpi found there, 0 for none.
  static inline const std::pair<HKEY, const wchar_t*> kDpiKeys[] = {
      {HKEY_CURRENT_USER, L"Control Panel\\Desktop"}, {HKEY_CURRENT_CONFIG, L"Software\\Fonts"}};
  // One entry per row of kDpiKeys, in the same order. Empty means that set-dpi has not run yet, or
  // that the values have been put back.
  std::vector<DWORD> savedDpi;

  // Returns 0 when the value is missing or is not a DWORD. writeDpi takes 0 as an order to delete,
  // so a value that did not exist before set-dpi is removed again and not left behind as a number.
  static DWORD readDpi(HKEY root, const wchar_t* path) {
    DWORD dpi = 0, size = sizeof dpi;
    if (RegGetValueW(root, path, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &dpi, &size) !=
        ERROR_SUCCESS)
      return 0;
    return dpi;
  }

  // Writes the value, or deletes it when dpi is 0. The key is created if it does not exist yet,
  // which a fresh Wine prefix may need.
  static void writeDpi(HKEY root, const wchar_t* path, DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return;
    if (dpi)
      RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi);
    else
      RegDeleteValueW(key, L"LogPixels");
    RegCloseKey(key);
  }

  // A script that stopped half-way leaves the next one the screen it found.
  void restoreDpi() {
    // Does nothing when set-dpi was not used. The list is cleared afterwards, so a later set-dpi
    // records the values afresh.
    for (size_t i = 0; i < savedDpi.size(); ++i)
      writeDpi(kDpiKeys[i].first, kDpiKeys[i].second, savedDpi[i]);
    savedDpi.clear();
  }

  // The program's DPI, from its client width of 900 at 96 DPI.
  int programDpi() const {
    // The client rectangle starts at 0,0, so its right edge is the width: 1350 pixels give 1350 *
    // 96 / 900 = 144 DPI.
    RECT client{};
    GetClientRect(main, &client);
    return MulDiv(client.right, 96, 900);
  }

  // The status line has no id: it is the static below the pages.
  HWND statusLine() const {
    const int dpi = programDpi();
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(child, &r);
      // Turns screen coordinates into client coordinates of `main`; the rectangle is passed as its
      // two corner points.
      MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
      // The match is exact, so the position must be rounded as MulDiv does: at 144 DPI the control
      // is looked for at 315,948. If the layout of the program moves the status line, these two
      // numbers have to follow.
      if (r.left == MulDiv(210, dpi, 96) && r.top == MulDiv(632, dpi, 96)) return child;
    }
    return nullptr;
  }

  // Sends WM_GETTEXT, for which Windows copies the text between processes, so a local buffer will
  // do. The time limit keeps a hung program from hanging the driver; the buffer starts zeroed, so
  // no answer reads as an empty text. Texts longer than 8191 units are cut.
  std::wstring text(HWND window) const {
    wchar_t buffer[8192] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK,
                        3000, &ignored);
    return buffer;
  }

  // A wait of zero milliseconds just asks for the state: a process handle is signalled once the
  // process has ended, so a timeout means it is still running. Without a started program the
  // answer is false.
  bool alive() const {
    return program.hProcess && WaitForSingleObject(program.hProcess, 0) == WAIT_TIMEOUT;
  }

  // A top-level dialog of the program (message box, form) with this caption;
  // a null class takes a window of any class.
  HWND findDialog(const std::wstring& caption, const wchar_t* cls = L"#32770") const {
    struct Search {
      DWORD pid;
      const std::wstring* caption;
      const wchar_t* cls;
      HWND found;
    } search{program.dwProcessId, &caption, cls, nullptr};
    // EnumWindows takes a plain function pointer, so the lambda cannot capture; the search terms
    // and the result travel through the LPARAM. Returning FALSE ends the walk at the first match.
    // An empty caption matches whatever the title is, which no-box and file-dialog rely on.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          DWORD pid = 0;
          GetWindowThreadProcessId(window, &pid);
          wchar_t name[64] = {}, title[512] = {};
          GetClassNameW(window, name, 64);
          // For a window of another process this reads the stored caption without sending a
          // message, so a program that is busy does not block the search.
          GetWindowTextW(window, title, 512);
          if (pid == s->pid && IsWindowVisible(window) && (!s->cls || wcscmp(name, s->cls) == 0) &&
              (s->caption->empty() || *s->caption == title)) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Presses and releases one key after the other, with a pause so that a menu can react to one key
  // before the next arrives. SendInput feeds the system's input, so the keys go to whatever has
  // the focus, not to a chosen window.
  void sendKeys(const std::vector<WORD>& keys) {
    for (WORD vk : keys) {
      INPUT input[2] = {};
      input[0].type = input[1].type = INPUT_KEYBOARD;
      input[0].ki.wVk = input[1].ki.wVk = vk;
      input[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, input, sizeof(INPUT));
      Sleep(60);
    }
  }

  // Gives 0 for an unknown name, which is no valid virtual key; the `keys` command turns it into a
  // failure.
  static WORD keyCode(const std::string& name) {
    static const std::map<std::string, WORD> names = {
        {"down", VK_DOWN}, {"up", VK_UP},       {"return", VK_RETURN}, {"escape", VK_ESCAPE},
        {"tab", VK_TAB},   {"space", VK_SPACE}, {"right", VK_RIGHT},   {"left", VK_LEFT}};
    auto it = names.find(name);
    return it == names.end() ? 0 : it->second;
  }

  // Once set, this path replaces the one in binFolder both for start() and for the <exe>
  // placeholder of expect-run.
  fs::path installed;  // where `install` put a copy of the program, else empty

  fs::path executable() const {
    return installed.empty() ? binFolder / L"quillmar-revuzeverar.exe" : installed;
  }

  // Wine has no UI Automation: the test stand-in answers in this prefix only.
  void registerUiaStandIn() const {
    const fs::path dll = binFolder / L"quillmar-wine-uia.dll";
    if (!fs::exists(dll)) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT,
                        L"CLSID\\{ff48dba4-60ef-4201-aa87-54103eef594e}\\InprocServer32", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    const std::wstring path = dll.wstring(), model = L"Both";
    // A null name writes the key's default value, where COM looks for the path of the DLL. The
    // size is in bytes and includes the terminator, hence (size + 1) * 2 with two-byte characters.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * 2));
    // "Both" lets COM load the DLL directly into either kind of apartment, whichever the calling
    // thread uses.
    RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model.c_str()),
                   static_cast<DWORD>((model.size() + 1) * 2));
    RegCloseKey(key);
  }

  // Starts the program and returns once its main window can be driven. It first waits for the
  // window and its controls, then for the window to show, unless --background was given, and last
  // for the input queue to settle.
  bool start(const std::wstring& arguments) {
    // Ends a program left from an earlier start, so the driver handles one at a time and its
    // handles are closed before CreateProcessW fills in new ones.
    stop();
    registerUiaStandIn();
    // The path is quoted because it may contain spaces. The string must be writable, as
    // CreateProcessW may change the command line it is given.
    std::wstring commandLine = L"\"" + executable().wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program))
      return fail("the program did not start");
    const bool found = waitFor(
        [&] {
          main = nullptr;
          HWND candidate = nullptr;
          // Walks on from the last candidate through the top-level windows of this class until
          // there are no more, keeping the one that belongs to the started process.
          while ((candidate = FindWindowExW(nullptr, candidate, kMainClass, nullptr))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(candidate, &pid);
            if (pid == program.dwProcessId) main = candidate;
          }
          // The window exists before its children do, so control 204 has to be there too before
          // commands may address controls.
          return main != nullptr && control(204) != nullptr;
        },
        20000);
    if (!found) return fail("no main window within 20 s");
    // The window is shown last, once the hooks and the tray icon are in place.
    if (arguments.find(L"--background") == std::wstring::npos &&
        !waitFor([&] { return IsWindowVisible(main) != 0; }, 20000))
      return fail("the main window was not shown within 20 s");
    WaitForInputIdle(program.hProcess, 5000);
    // time-start subtracts these 300 ms from its result; change both together.
    Sleep(300);
    return true;
  }

  // A WM_QUERYENDSESSION in flight and its answer: -1 pending, 0 or 1, 2 none.
  std::thread query;
  // Written by the query thread and read by expect-query-result on the main thread, hence atomic.
  std::atomic<int> queryResult{-1};

  // Ends the program by force, without asking it to close, and resets the state; calling it with
  // nothing running is harmless. The process is ended before the query thread is joined, since
  // otherwise the join could last as long as the 60 s limit of the send.
  void stop() {
    if (program.hProcess) {
      if (alive()) {
        TerminateProcess(program.hProcess, 0);
        // TerminateProcess returns before the process is gone. Waiting here keeps the next command
        // from meeting files or windows that are still held.
        WaitForSingleObject(program.hProcess, 10000);
      }
      CloseHandle(program.hProcess);
      CloseHandle(program.hThread);
    }
    program = {};
    main = nullptr;
    if (query.joinable()) query.join();  // its window is gone: the send has returned
  }

  // WM_DPICHANGED as Windows sends it: the old rectangle scaled, which the
  // program reads in its own memory.
  bool sendDpiChanged(HWND window, int oldDpi, int dpi) {
    RECT r{};
    GetWindowRect(window, &r);
    // Keeps the top left corner and scales the size: a window 900 wide going from 96 to 144 DPI is
    // offered 1350.
    RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, oldDpi),
                   r.top + MulDiv(r.bottom - r.top, dpi, oldDpi)};
    // WM_DPICHANGED carries a pointer that Windows does not translate between processes, so an
    // address in the driver would mean nothing to the program. The rectangle is therefore placed
    // in memory allocated inside the program.
    void* remote = VirtualAllocEx(program.hProcess, nullptr, sizeof suggested,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote ||
        !WriteProcessMemory(program.hProcess, remote, &suggested, sizeof suggested, nullptr))
      return fail("cannot hand the rectangle over");
    DWORD_PTR answer = 0;
    // Sent and not posted, because the rectangle must stay in place until the program has read it.
    // The low and high word of wParam hold the DPI of the two axes.
    const bool sent =
        SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                            reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 5000, &answer) != 0;
    // MEM_RELEASE requires a size of 0 and frees the whole block.
    VirtualFreeEx(program.hProcess, remote, 0, MEM_RELEASE);
    return sent ? true : fail("WM_DPICHANGED not answered");
  }

  // Runs one command; false with `error` set when it fails.
  bool run(const std::vector<std::string>& w) {
    // The list must hold at least the command's name; wmain skips lines without words.
    const std::string& c = w[0];
    // A missing word reads as an empty string, so optional arguments need no length check.
    auto arg = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
    // Base 0 accepts decimal and 0x numbers, and reads a leading 0 as octal. A missing or
    // non-numeric word makes stoi throw, which wmain reports as a failure of that line.
    auto number = [&](size_t i) { return std::stoi(arg(i), nullptr, 0); };

    if (c == "reset-data") {
      std::error_code ignored;
      fs::remove_all(dataFolder(), ignored);
      HKEY key = nullptr;
      // If the Run key cannot be opened there is nothing to delete, so the command succeeds on a
      // fresh prefix too.
      if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kRunValue);
        RegCloseKey(key);
      }
      return true;
    }
    if (c == "put-file") {  // put-file <host file> <name in the data folder>
      // The folder may not exist yet when a script lays out files before the first start.
      fs::create_directories(dataFolder());
      std::error_code e;
      fs::copy_file(scriptFolder / wide(arg(1)), dataFolder() / wide(arg(2)),
                    fs::copy_options::overwrite_existing, e);
      return e ? fail("cannot copy " + arg(1)) : true;
    }
    if (c == "start") return start(wide(arg(1)));
    if (c == "install") {  // install <folder>: later starts run a copy from there
      const fs::path folder = wide(arg(1));
      fs::create_directories(folder);
      installed = folder / L"quillmar-revuzeverar.exe";
      std::error_code e;
      fs::copy_file(binFolder / L"quillmar-revuzeverar.exe", installed,
                    fs::copy_options::overwrite_existing, e);
      return e ? fail("cannot copy the program") : true;
    }
    if (c == "set-dpi") {  // set-dpi <dpi>: for programs started afterwards
      // The values are saved on the first set-dpi only. A second one would otherwise record the
      // driver's own setting as the one to restore.
      if (savedDpi.empty())
        for (const auto& [root, path] : kDpiKeys) savedDpi.push_back(readDpi(root, path));
      for (const auto& [root, path] : kDpiKeys) writeDpi(root, path, number(1));
      return true;
    }
    // stop() returns nothing; the comma lets the line call it and then return true.
    if (c == "stop") return stop(), true;
    if (c == "sleep") return Sleep(static_cast<DWORD>(number(1))), true;
    if (c == "idle") {
      WaitForInputIdle(program.hProcess, 5000);
      return Sleep(150), true;
    }
    if (c == "set") {  // set <id> <text>: edits as if typed over a full selection
      const std::wstring value = wide(arg(2));
      HWND target = control(number(1));
      wchar_t cls[32] = {};
      GetClassNameW(target, cls, 32);
      DWORD_PTR ignored = 0;
      // A multi-line edit reports no change for WM_SETTEXT; a replaced selection it does.
      const bool edit = _wcsicmp(cls, L"Edit") == 0;
      // 0 to -1 selects the whole text, which the next message then replaces.
      if (edit) SendMessageTimeoutW(target, EM_SETSEL, 0, -1, SMTO_BLOCK, 5000, &ignored);
      // A nonzero return means that the message was processed in time, not that the control
      // accepted the text; use expect-text to check the result.
      return SendMessageTimeoutW(target, edit ? EM_REPLACESEL : WM_SETTEXT, edit ? TRUE : 0,
                                 reinterpret_cast<LPARAM>(value.c_str()), SMTO_BLOCK, 5000,
                                 &ignored)
                 ? true
                 : fail("the text was not taken");
    }
    if (c == "time-start") {  // time-start: milliseconds until the main window shows
      const auto begin = std::chrono::steady_clock::now();
      if (!start(L"")) return false;
      // Includes the polling steps of start(), so the figure is only as fine as the 25 ms of
      // waitFor.
      const auto took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      std::printf("start until the window shows: %.0f ms\n",
                  took - 300);  // less start's settle time
      return true;
    }
    // Both variants use sent messages, so the time covers the program's whole handling of the
    // change. For that reason time-click does not suit a command that opens a modal box: the send
    // would wait for the box until its 30 s limit.
    if (c == "time-set" || c == "time-click") {  // measured, synchronous: typing or a command
      const int id = number(1);
      const std::wstring value = wide(arg(2));
      HWND target = control(id);
      DWORD_PTR ignored = 0;
      const auto begin = std::chrono::steady_clock::now();
      if (c == "time-set") {
        SendMessageTimeoutW(target, EM_SETSEL, 0, -1, SMTO_BLOCK, 30000, &ignored);
        SendMessageTimeoutW(target, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(value.c_str()),
                            SMTO_BLOCK, 30000, &ignored);
      } else {
        SendMessageTimeoutW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            reinterpret_cast<LPARAM>(target), SMTO_BLOCK, 30000, &ignored);
      }
      // Includes the repaint of the window and of the list.
      UpdateWindow(main);
      UpdateWindow(control(200));
      // WM_NULL does nothing, but its answer comes only when the program's thread gets round to
      // it, so the clock does not stop while that thread is still busy.
      SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &ignored);
      const auto took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      std::printf("%s %d \"%s\": %.1f ms\n", c.c_str(), id, arg(2).c_str(), took);
      return true;
    }
    if (c == "click") {  // posted: the command may open a modal box
      const int id = number(1);
      // Posts the notification that a button would send to its parent; the button itself is not
      // touched, so a check box keeps its state. Use `press` when the control has to react as
      // well.
      PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control(id)));
      return true;
    }
    if (c == "press") {  // press <id>: a button or check box clicked as by the mouse (posted)
      // BM_CLICK makes the control go through a click of its own: an automatic check box toggles
      // and then notifies its parent.
      PostMessageW(control(number(1)), BM_CLICK, 0, 0);
      return true;
    }
    if (c == "select") {  // select <position> [list id, 200 unless given]: the user picks a line
      const int id = w.size() > 2 ? number(2) : 200;
      HWND list = control(id);
      // LB_SETCURSEL moves the selection without notifying the parent, so the LBN_SELCHANGE of a
      // real click is posted separately. Both go to the queue in this order, so the program sees
      // the new selection when it handles the notification.
      PostMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(number(1)), 0);
      PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      return true;
    }
    if (c == "hide-balloons") {  // hide-balloons: a tray balloon of any program leaves the screen
      // Passed through the LPARAM because the callback cannot capture. The walk goes on after a
      // match, so several balloons are hidden in one round.
      struct Found {
        bool any = false;
      } found;
      // Waits for a balloon to appear first: a script that calls this with none on its way fails
      // after 5 s.
      const bool hidden = waitFor([&] {
        EnumWindows(
            [](HWND w, LPARAM seen) -> BOOL {
              wchar_t name[32] = {};
              GetClassNameW(w, name, 32);
              if (IsWindowVisible(w) && std::wstring_view(name) == L"tooltips_class32") {
                ShowWindow(w, SW_HIDE);
                reinterpret_cast<Found*>(seen)->any = true;
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.any;
      });
      return hidden ? true : fail("no tray balloon showed");
    }
    if (c == "front-window") {  // front-window: a window of the driver's own takes the front
      // Created on first use and then kept; later calls show the same window again.
      static HWND own = nullptr;
      if (!own) {
        own =
            CreateWindowExW(0, L"STATIC", L"Quillmar GUI driver", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            40, 40, 300, 120, nullptr, nullptr, nullptr, nullptr);
      }
      ShowWindow(own, SW_SHOW);
      SetForegroundWindow(own);
      const bool front = waitFor([&] {
        // The driver has no message loop of its own. Handling its messages inside the wait lets
        // the window be activated and drawn.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return GetForegroundWindow() == own;
      });
      ShowWindow(own, SW_HIDE);
      return front ? true : fail("the driver's window never came to the front");
    }
    if (c == "expect-line") {  // expect-line <list id> <position> <text>
      HWND list = control(number(1));
      std::wstring got;
      const bool same = waitFor([&] {
        DWORD_PTR length = 0;
        // An invalid position gives LB_ERR, which is -1. Read as a signed number it is caught
        // here, before it could be used as a length.
        if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, static_cast<WPARAM>(number(2)), 0, SMTO_BLOCK,
                                 3000, &length) ||
            static_cast<LONG_PTR>(length) < 0) {
          got = L"<no line>";
          return false;
        }
        // One unit more than the text, because LB_GETTEXT also writes a terminator; the resize
        // below cuts the string back to what was copied.
        std::wstring line(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(number(2)),
                            reinterpret_cast<LPARAM>(line.data()), SMTO_BLOCK, 3000, &copied);
        line.resize(copied);
        got = line;
        return got == wide(arg(3));
      });
      return same ? true : fail("line " + arg(2) + " is \"" + utf8(got) + "\"");
    }
    if (c == "expect-count") {  // expect-count <list id> <lines>
      LRESULT count = 0;
      return waitFor([&] {
        return (count = SendMessageW(control(number(1)), LB_GETCOUNT, 0, 0)) == number(2);
      })
                 ? true
                 : fail("the list has " + std::to_string(count) + " lines");
    }
    if (c == "post") {  // post <message> <wParam> <lParam>
      PostMessageW(main, static_cast<UINT>(number(1)), static_cast<WPARAM>(number(2)),
                   static_cast<LPARAM>(number(3)));
      return true;
    }
    if (c == "post-clip-held") {  // post-clip-held <message> <ms>: posted while the driver
      // holds the clipboard open for <ms>, as a clipboard manager reading a copy does
      if (!OpenClipboard(nullptr)) return fail("the clipboard is busy");
      PostMessageW(main, static_cast<UINT>(number(1)), 0, 0);
      Sleep(static_cast<DWORD>(number(2)));
      CloseClipboard();
      return true;
    }
    if (c == "clip-set") {  // clip-set <text> [private]: the driver copies a text, marked or not
      if (!OpenClipboard(nullptr)) return fail("the clipboard is busy");
      // Clears the old content, so that no format of an earlier copy stays beside the new text.
      EmptyClipboard();
      const std::wstring text = wide(arg(1));
      // The clipboard requires movable memory. The extra unit holds the terminator that readers of
      // CF_UNICODETEXT rely on.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
      if (block) {
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here; it is still the
        // driver's only when the call fails.
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
      }
      // Programs that watch the clipboard look for the presence of this registered format. It is
      // added before the clipboard is closed, so the text and its mark become visible together.
      if (arg(2) == "private") {
        HGLOBAL none = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        if (none) {
          *static_cast<DWORD*>(GlobalLock(none)) = 0;
          GlobalUnlock(none);
          if (!SetClipboardData(
                  RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), none))
            GlobalFree(none);
        }
      }
      CloseClipboard();
      return true;
    }
    if (c == "expect-clip") {  // expect-clip <text>: the clipboard's text
      std::wstring got;
      const std::wstring want = wide(arg(1));
      return waitFor([&] {
        // Another program may have the clipboard open for a moment; returning false tries again on
        // the next round.
        if (!OpenClipboard(nullptr)) return false;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const auto* units = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
        // The text is copied before the clipboard is closed, because the memory belongs to the
        // clipboard. <no text> keeps a missing text apart from an empty one.
        got = units ? std::wstring(units) : L"<no text>";
        if (units) GlobalUnlock(data);
        CloseClipboard();
        return got == want;
      })
                 ? true
                 : fail("the clipboard holds \"" + utf8(got) + "\"");
    }
    if (c == "query-end") {  // query-end: the system asks whether the session may end
      // Assigning to a thread that is still joinable would end the driver, so an earlier query is
      // joined first.
      if (query.joinable()) query.join();
      queryResult = -1;
      // The thread gets its own copy of the handle, because `main` can change under it when `stop`
      // or `in` runs.
      HWND window = main;
      // Sent from a thread of its own: the answer may wait for a question box.
      query = std::thread([this, window] {
        DWORD_PTR result = 0;
        const bool answered =
            SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 60000, &result) != 0;
        // Any nonzero answer counts as 1, consent. 2 means that the send failed or ran out of
        // time, as when the window goes away before answering.
        queryResult = answered ? static_cast<int>(result != 0) : 2;
      });
      return true;
    }
    if (c ==
        "expect-query-result") {  // expect-query-result <0|1|none>: 1 may end, none = no answer
      const int want = arg(1) == "none" ? 2 : number(1);
      int got = -1;
      // A pending query reads as -1, so the wait goes on until one of the results 0, 1 or 2 is in.
      return waitFor([&] { return (got = queryResult.load()) == want; })
                 ? true
                 : fail("the query answered " + std::to_string(got));
    }
    if (c == "end-session") {  // end-session <0|1>: the session ends now, or not after all
      DWORD_PTR ignored = 0;
      // Sent, so the program has finished its work for the end of the session, or 10 s have
      // passed, before the next line runs.
      SendMessageTimeoutW(main, WM_ENDSESSION, static_cast<WPARAM>(number(1)), 0, SMTO_BLOCK, 10000,
                          &ignored);
      return true;
    }
    if (c == "close") return PostMessageW(main, WM_CLOSE, 0, 0), true;
    if (c == "activate") {
      SetForegroundWindow(main);
      // Windows may refuse or delay the change of foreground window, so success is judged by the
      // result and not by the call.
      return waitFor([&] { return GetForegroundWindow() == main; }) ? true : fail("not foreground");
    }
    if (c == "focus") {  // focus <id>: the keyboard focus into a control of the program
      HWND target = control(number(1));
      const DWORD thread = GetWindowThreadProcessId(main, nullptr);
      // SetFocus works only within the caller's own input queue. Attaching to the program's thread
      // shares that queue for the one call, and it is detached again right after.
      AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
      SetFocus(target);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
      return true;
    }
    if (c == "keys") {  // keys down down return: to whatever has the focus (menus too)
      // The names are all translated before the first key is sent, so a misspelt one fails the
      // line without half a sequence having been pressed.
      std::vector<WORD> keys;
      for (size_t i = 1; i < w.size(); ++i) {
        const WORD vk = keyCode(w[i]);
        if (!vk) return fail("unknown key " + w[i]);
        keys.push_back(vk);
      }
      sendKeys(keys);
      return true;
    }
    if (c == "menu") {  // menu <keys...>: waits for a popup menu, then presses the keys
      if (!waitFor([&] {
            // #32768 is the system's window class for popup menus. The search does not look at the
            // process, so a menu of another program would count as well.
            return FindWindowW(L"#32768", nullptr) &&
                   IsWindowVisible(FindWindowW(L"#32768", nullptr));
          }))
        return fail("no popup menu");
      Sleep(150);
      // Runs the same words again as a `keys` command: menu down return becomes keys down return.
      std::vector<std::string> rest(w.begin(), w.end());
      rest[0] = "keys";
      return run(rest);
    }
    if (c == "answer") {  // answer <caption> <ok|yes|no|cancel> [expected text]
      const std::map<std::string, int> buttons = {
          {"ok", IDOK}, {"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}};
      HWND box = nullptr;
      if (!waitFor([&] { return (box = findDialog(wide(arg(1)))) != nullptr; }))
        return fail("no message box \"" + arg(1) + "\"");
      // The text is compared before the button is pressed, so a box with the wrong message fails
      // the script unanswered.
      if (w.size() > 3) {
        const std::wstring shown = text(GetDlgItem(box, 0xFFFF));
        if (shown != wide(arg(3))) return fail("the box says \"" + utf8(shown) + "\"");
      }
      auto it = buttons.find(arg(2));
      if (it == buttons.end()) return fail("unknown button " + arg(2));
      HWND button = GetDlgItem(box, it->second);
      // An answer that the box does not offer, such as no on a box with just OK, fails here and is
      // not posted as a command.
      if (!button) return fail("the box has no " + arg(2) + " button");
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(it->second, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
      return waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); })
                 ? true
                 : fail("the box stayed open");
    }
    if (c == "in") {  // in <caption> <command...>: the command on another window of the program
      HWND window = nullptr;
      if (!waitFor([&] { return (window = findDialog(wide(arg(1)), nullptr)) != nullptr; }))
        return fail("no window \"" + arg(1) + "\"");
      // With `main` swapped, control() and the posted messages of the inner command resolve
      // against the other window. It is put back whether that command passed or failed.
      const HWND saved = main;
      main = window;
      const bool done = run(std::vector<std::string>(w.begin() + 2, w.end()));
      main = saved;
      return done;
    }
    if (c == "expect-lines") {  // expect-lines <id> <count> [first line]: a list box's lines
      HWND list = control(number(1));
      LRESULT count = 0;
      std::wstring first;
      return waitFor([&] {
        count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        wchar_t line[1024] = {};
        // A first line that would not fit the buffer is not fetched and compares as empty.
        if (count > 0 && SendMessageW(list, LB_GETTEXTLEN, 0, 0) < 1024)
          SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
        first = line;
        return count == number(2) && (w.size() < 4 || first == wide(arg(3)));
      })
                 ? true
                 : fail("list has " + std::to_string(count) + " lines, the first \"" + utf8(first) +
                        "\"");
    }
    if (c == "form") {  // form <title> <value of each field in turn, or -> ... <ok|cancel>
      HWND form = nullptr;
      if (!waitFor([&] { return (form = findDialog(wide(arg(1)), L"QuillmarForm")) != nullptr; }))
        return fail("no form \"" + arg(1) + "\"");
      // The last word is the button, so the loop stops before it. In form Title a - b ok, a goes
      // to control 100, 101 stays as it is and b goes to 102: a skipped field still uses up its
      // id.
      for (size_t i = 2; i + 1 < w.size(); ++i) {
        if (w[i] == "-") continue;
        HWND field = GetDlgItem(form, 100 + static_cast<int>(i - 2));
        DWORD_PTR ignored = 0;
        wchar_t cls[32] = {};
        GetClassNameW(field, cls, 32);
        if (std::wstring_view(cls) == L"Button") {  // a check box: "1" ticks it
          // Sets the tick directly, without the notification that a click would send.
          SendMessageTimeoutW(field, BM_SETCHECK, w[i] == "1" ? BST_CHECKED : BST_UNCHECKED, 0,
                              SMTO_BLOCK, 3000, &ignored);
          continue;
        }
        const std::wstring value = wide(w[i]);
        if (std::wstring_view(cls) == L"ComboBox") {  // a drop-down list: the line chosen
          // CB_ERR is also what the search returns when no line matches; passing it on to
          // CB_SETCURSEL clears the selection.
          DWORD_PTR line = static_cast<DWORD_PTR>(CB_ERR);
          SendMessageTimeoutW(field, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(value.c_str()), SMTO_BLOCK, 3000, &line);
          SendMessageTimeoutW(field, CB_SETCURSEL, line, 0, SMTO_BLOCK, 3000, &ignored);
          continue;
        }
        SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()),
                            SMTO_BLOCK, 3000, &ignored);
      }
      const int id = w.back() == "ok" ? IDOK : IDCANCEL;
      PostMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      // A form that refuses its values and stays open is reported as a failure of this line.
      return waitFor([&] { return !IsWindow(form); }) ? true : fail("the form stayed open");
    }
    if (c == "file-dialog") {  // file-dialog <file next to the script, "<data>\\name" | cancel>
      HWND dialog = nullptr;
      if (!waitFor([&] { return (dialog = findDialog(L"")) != nullptr; }))
        return fail("no file dialog");
      Sleep(300);
      if (arg(1) == "cancel") {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      } else {
        std::wstring named = wide(arg(1));
        // 6 is the length of <data>. The replacement makes the path absolute, and joining an
        // absolute path to scriptFolder drops scriptFolder; a plain name such as list.json stays
        // next to the script.
        if (named.rfind(L"<data>", 0) == 0) named.replace(0, 6, dataFolder().wstring());
        const std::wstring path = fs::absolute(scriptFolder / named).lexically_normal().wstring();
        // The box is looked up under two ids in turn, since the dialog may offer the name field
        // under either.
        HWND name = GetDlgItem(dialog, 0x47C);  // the file name box of the explorer style
        if (!name) name = GetDlgItem(dialog, 0x480);
        if (!name) return fail("the file dialog has no name box");
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_BLOCK,
                            3000, &ignored);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return waitFor([&] { return !IsWindow(dialog); }) ? true
                                                        : fail("the file dialog stayed open");
    }
    if (c == "expect-box") {  // expect-box <caption>: a message box is open, left unanswered
      return waitFor([&] { return findDialog(wide(arg(1))) != nullptr; })
                 ? true
                 : fail("no message box \"" + arg(1) + "\"");
    }
    if (c == "progress") {  // progress <title> <wait|cancel>: the window of a long step
      HWND window = nullptr;
      if (!waitFor(
              [&] { return (window = findDialog(wide(arg(1)), L"QuillmarProgress")) != nullptr; }))
        return fail("no progress window \"" + arg(1) + "\"");
      // With `wait` the line passes as soon as the window has been seen; it does not wait for the
      // step to finish.
      if (arg(2) != "cancel") return true;
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
      return waitFor([&] { return !IsWindow(window); }) ? true
                                                        : fail("the progress window stayed open");
    }
    if (c == "no-box") {  // no message box or form is open
      // Absence cannot be waited for, so a box that a posted command is about to open gets a
      // moment to appear before the check.
      Sleep(400);
      if (findDialog(L"")) return fail("a message box is open: " + utf8(text(findDialog(L""))));
      if (findDialog(L"", L"QuillmarForm")) return fail("a form is open");
      return true;
    }
    if (c == "expect-text" || c == "expect-status") {  // expect-text <id> <text>
      const bool status = c == "expect-status";
      // expect-status has no id, so its text is word 1, where expect-text has it in word 2. For
      // expect-text the id -1 means the window itself, whose text is its title.
      const std::wstring want = wide(arg(status ? 1 : 2));
      HWND target = status ? statusLine() : number(1) == -1 ? main : control(number(1));
      std::wstring got;
      return waitFor([&] { return (got = text(target)) == want; })
                 ? true
                 : fail("control " + arg(1) + " shows \"" + utf8(got) + "\"");
    }
    if (c == "expect-text-around") {  // expect-text-around <id> <start> <end>: a changing middle
      const std::wstring head = wide(arg(2)), tail = wide(arg(3));
      HWND target = control(number(1));
      std::wstring got;
      return waitFor([&] {
        got = text(target);
        // The length check keeps start and end from overlapping: with ab and bc, the text abc
        // begins and ends correctly but is shorter than the 4 units needed.
        return got.size() >= head.size() + tail.size() && got.starts_with(head) &&
               got.ends_with(tail);
      })
                 ? true
                 : fail("control " + arg(1) + " shows \"" + utf8(got) + "\"");
    }
    if (c == "fresh-dir") {  // fresh-dir <folder>: an empty folder there
      std::error_code e;
      fs::remove_all(wide(arg(1)), e);
      // create_directories returns true only if it made something, so a folder that could not be
      // removed first is reported as a failure instead of being taken for an empty one.
      return fs::create_directories(wide(arg(1)), e) ? true : fail("cannot make " + arg(1));
    }
    if (c == "expect-date") {  // expect-date <id> <days from today>: dd/MM/yyyy in local time
      SYSTEMTIME now{};
      GetLocalTime(&now);
      FILETIME file{};
      SystemTimeToFileTime(&now, &file);
      ULARGE_INTEGER t{{file.dwLowDateTime, file.dwHighDateTime}};
      // A FILETIME counts steps of 100 ns, and a day has 86,400 s * 10,000,000 = 864,000,000,000
      // of them. Going through this count takes care of month ends: 7 days before 03/03/2025 gives
      // 24/02/2025. The number of days may be negative.
      t.QuadPart += static_cast<long long>(number(2)) * 864000000000LL;
      file = {t.LowPart, t.HighPart};
      SYSTEMTIME day{};
      FileTimeToSystemTime(&file, &day);
      wchar_t want[16];
      swprintf(want, 16, L"%02u/%02u/%04u", day.wDay, day.wMonth, day.wYear);
      std::wstring got;
      return waitFor([&] { return (got = text(control(number(1)))) == want; })
                 ? true
                 : fail("control " + arg(1) + " shows \"" + utf8(got) + "\"");
    }
    if (c == "expect-clipboard") {  // expect-clipboard <text>: the clipboard's text
      const std::wstring want = wide(arg(1));
      std::wstring got;
      return waitFor([&] {
        if (!OpenClipboard(nullptr)) return false;
        // Here a clipboard without text equals an empty text, unlike in expect-clip, which reports
        // <no text>.
        got.clear();
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
          if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            got = chars;
            GlobalUnlock(data);
          }
        }
        CloseClipboard();
        return got == want;
      })
                 ? true
                 : fail("the clipboard holds \"" + utf8(got) + "\"");
    }
    if (c == "expect-visible" || c == "expect-hidden") {
      const bool want = c == "expect-visible";
      for (size_t i = 1; i < w.size(); ++i) {
        HWND target = std::stoi(w[i]) == -1 ? main : control(std::stoi(w[i]));
        if (!target) return fail("no control " + w[i]);
        // IsWindowVisible also takes the parents into account, so a control inside a hidden one
        // counts as hidden. The ids are checked one by one, each with its own waiting time.
        if (!waitFor([&] { return (IsWindowVisible(target) != 0) == want; }))
          return fail("control " + w[i] + (want ? " is hidden" : " is visible"));
      }
      return true;
    }
    if (c == "expect-list") {  // expect-list <count> <selected position>
      HWND list = control(200);
      LRESULT count = 0, selected = 0;
      return waitFor([&] {
        count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        // Without a selection the list answers -1, so an empty list is written as expect-list 0
        // -1.
        selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
        return count == number(1) && selected == number(2);
      })
                 ? true
                 : fail("list has " + std::to_string(count) + " lines, selection " +
                        std::to_string(selected));
    }
    if (c == "expect-rect") {  // expect-rect <id> x y w h (at 96 DPI)
      const int dpi = programDpi();
      RECT r{};
      GetWindowRect(control(number(1)), &r);
      MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
      int want[4] = {};
      for (size_t i = 0; i < 4; ++i)
        if (arg(2 + i) != "-") want[i] = MulDiv(number(2 + i), dpi, 96);
      const int got[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
      for (int i = 0; i < 4; ++i)
        if (arg(2 + static_cast<size_t>(i)) != "-" && want[i] != got[i])
          return fail("control " + arg(1) + " at " + std::to_string(got[0]) + "," +
                      std::to_string(got[1]) + " " + std::to_string(got[2]) + "x" +
                      std::to_string(got[3]));
      return true;
    }
    if (c == "dpi-changed")  // dpi-changed <dpi>: as when moved to a monitor of that scale
      return sendDpiChanged(main, programDpi(), number(1));
    if (c == "form-dpi-changed") {  // form-dpi-changed <title> <old dpi> <dpi>
      HWND form = nullptr;
      if (!waitFor([&] { return (form = findDialog(wide(arg(1)), L"QuillmarForm")) != nullptr; }))
        return fail("no form \"" + arg(1) + "\"");
      return sendDpiChanged(form, number(2), number(3));
    }
    // expect-form <title> <dpi> <client width> <height> [centred]: sizes at 96 DPI,
    // laid out at <dpi>, centred on the work area of the main window's monitor
    if (c == "expect-form") {
      HWND form = nullptr;
      if (!waitFor([&] { return (form = findDialog(wide(arg(1)), L"QuillmarForm")) != nullptr; }))
        return fail("no form \"" + arg(1) + "\"");
      RECT client{}, frame{};
      GetClientRect(form, &client);
      GetWindowRect(form, &frame);
      const int dpi = number(2);
      if (client.right != MulDiv(number(3), dpi, 96) || client.bottom != MulDiv(number(4), dpi, 96))
        return fail("client " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
      const RECT& work = monitor.rcWork;
      // Half of the space left over beside the frame: a frame 520 wide in a work area from 0 to
      // 1920 belongs at 700. The whole frame counts, not just the client area.
      const int left = work.left + (work.right - work.left - (frame.right - frame.left)) / 2;
      const int top = work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2;
      if (arg(5) == "centred" && (frame.left != left || frame.top != top))
        return fail("at " + std::to_string(frame.left) + "," + std::to_string(frame.top) +
                    ", not centred at " + std::to_string(left) + "," + std::to_string(top));
      // The first value box: 18, 38, 484 x 28 at 96 DPI.
      RECT r{};
      GetWindowRect(GetDlgItem(form, 100), &r);
      MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
      // At 144 DPI the box is expected at 27,57 with a size of 726 x 42.
      if (r.left != MulDiv(18, dpi, 96) || r.top != MulDiv(38, dpi, 96) ||
          r.right - r.left != MulDiv(484, dpi, 96) || r.bottom - r.top != MulDiv(28, dpi, 96))
        return fail("value box at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                    std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
      return true;
    }
    if (c == "expect-on-screen") {  // the window in its monitor's work area, every control in it
      RECT window{};
      GetWindowRect(main, &window);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
      const RECT& work = monitor.rcWork;
      auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " - " +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
      };
      if (window.left < work.left || window.top < work.top || window.right > work.right ||
          window.bottom > work.bottom)
        return fail("window " + text(window) + " outside the work area " + text(work));
      RECT client{};
      GetClientRect(main, &client);
      // Hidden controls too: every page is checked at once.
      for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        // Right and bottom edges lie just outside a rectangle, so a control that ends exactly at
        // the client edge still fits.
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
          return fail("control " + std::to_string(GetDlgCtrlID(child)) + " at " + text(r) +
                      " cut off by the client area " + text(client));
      }
      return true;
    }
    if (c == "expect-client") {  // expect-client <width> <height> in pixels
      RECT r{};
      GetClientRect(main, &r);
      return r.right == number(1) && r.bottom == number(2)
                 ? true
                 : fail("client " + std::to_string(r.right) + "x" + std::to_string(r.bottom));
    }
    if (c == "expect-focus") {  // expect-focus <id>
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      const DWORD thread = GetWindowThreadProcessId(main, nullptr);
      int got = 0;
      return waitFor([&] {
        // GetFocus would report on the driver's own thread; this call reads the focus of the
        // program's thread. 0 stands for no focus at all.
        GetGUIThreadInfo(thread, &info);
        got = info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0;
        return got == number(1);
      })
                 ? true
                 : fail("focus on control " + std::to_string(got));
    }
    if (c == "expect-style") {  // expect-style <id> <mask> <value>
      const LONG_PTR style = GetWindowLongPtrW(control(number(1)), GWL_STYLE);
      // The bits in the mask must equal the value: a bit that is in the mask but not in the value
      // has to be clear.
      return (style & number(2)) == number(3) ? true : fail("style " + std::to_string(style));
    }
    if (c == "expect-prop") {  // expect-prop <id> <name> <0|1>
      const bool has = GetPropW(control(number(1)), wide(arg(2)).c_str()) != nullptr;
      return has == (number(3) != 0) ? true
                                     : fail("property " + arg(2) + (has ? " set" : " missing"));
    }
    if (c == "expect-role") {  // expect-role <id> <role name>
      static const std::map<std::string, Role> roles = {
          {"plain", Role::plain},     {"window", Role::window},   {"card", Role::card},
          {"section", Role::section}, {"heading", Role::heading}, {"preview", Role::preview},
          {"list", Role::list},       {"sidebar", Role::sidebar}, {"primary", Role::primary},
          {"choice", Role::choice}};
      const auto wanted = roles.find(arg(2));
      if (wanted == roles.end()) return fail("unknown role " + arg(2));
      // The role is stored as a number in the window property's handle. A control without the
      // property therefore reads as the role numbered 0.
      const auto got = static_cast<Role>(
          reinterpret_cast<std::uintptr_t>(GetPropW(control(number(1)), L"Role")));
      return got == wanted->second ? true : fail("role " + std::to_string(static_cast<int>(got)));
    }
    if (c == "expect-selected") {  // expect-selected <id> <0|1>
      // The program marks the selection at the end of its command: wait for it.
      const bool want = number(2) != 0;
      bool on = false;
      return waitFor([&] {
        return (on = GetPropW(control(number(1)), L"Selected") != nullptr) == want;
      })
                 ? true
                 : fail(on ? "selected" : "not selected");
    }
    if (c == "expect-check") {  // expect-check <id> <0|1>: a check box's state
      const bool want = number(2) != 0;
      bool on = false;
      return waitFor([&] {
        // A box in the third, undetermined state counts as not checked.
        return (on = SendMessageW(control(number(1)), BM_GETCHECK, 0, 0) == BST_CHECKED) == want;
      })
                 ? true
                 : fail(on ? "checked" : "not checked");
    }
    if (c == "expect-ini") {  // expect-ini <section> <key> <value>
      std::wstring got;
      const fs::path ini = dataFolder() / L"settings.ini";
      return waitFor([&] {
        wchar_t buffer[256] = {};
        GetPrivateProfileStringW(wide(arg(1)).c_str(), wide(arg(2)).c_str(), L"<none>", buffer, 256,
                                 ini.c_str());
        return (got = buffer) == wide(arg(3));
      })
                 ? true
                 : fail("settings.ini holds \"" + utf8(got) + "\"");
    }
    if (c == "expect-file" || c == "expect-no-file") {  // expect-file <name> [contained text]
      const fs::path file = dataFolder() / wide(arg(1));
      // Looks once, without waiting, so a file that is written or deleted late needs an earlier
      // command that waits for it.
      if (c == "expect-no-file") return fs::exists(file) ? fail(arg(1) + " exists") : true;
      std::string content;
      return waitFor([&] {
        std::ifstream in(file, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
        // The stream stays good if the file could be opened, even if it is empty. Without a text
        // to look for, find("") succeeds, so the command then checks just that the file exists.
        return in.good() || !content.empty() ? content.find(arg(2)) != std::string::npos : false;
      })
                 ? true
                 : fail(arg(1) + " lacks \"" + arg(2) + "\"");
    }
    if (c == "expect-file-lacks") {
      // Read once, without waiting. A missing file reads as empty, so put a check that waits for
      // the file before this one.
      std::ifstream in(dataFolder() / wide(arg(1)), std::ios::binary);
      const std::string content(std::istreambuf_iterator<char>(in), {});
      return content.find(arg(2)) == std::string::npos ? true : fail(arg(1) + " holds " + arg(2));
    }
    if (c == "set-run" || c == "expect-run") {  // expect-run absent | <exact data>
      HKEY key = nullptr;
      if (c == "set-run") {
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr);
        const std::wstring data = wide(arg(1));
        RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * 2));
        RegCloseKey(key);
        return true;
      }
      // Opens the key anew on each round to see the current value. A missing key and a missing
      // value both read as absent, the word scripts use for it.
      auto read = [&] {
        std::wstring value = L"absent";
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
          wchar_t data[1024] = {};
          DWORD size = sizeof data, type = 0;
          if (RegQueryValueExW(key, kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(data),
                               &size) == ERROR_SUCCESS)
            value = data;
          RegCloseKey(key);
        }
        return value;
      };
      std::wstring got, want = wide(arg(1));
      // 5 is the length of <exe>; the placeholder becomes the path that start() would run, so the
      // expected text holds wherever the test folder lies.
      if (want.find(L"<exe>") != std::wstring::npos)
        want.replace(want.find(L"<exe>"), 5, executable().wstring());
      return waitFor([&] { return (got = read()) == want; })
                 ? true
                 : fail("Run value \"" + utf8(got) + "\"");
    }
    if (c == "expect-running") {
      const bool want = number(1) != 0;
      return waitFor([&] { return alive() == want; }, 10000)
                 ? true
                 : fail(want ? "the program ended" : "the program still runs");
    }
    if (c == "expect-exit-code") {
      DWORD code = 0;
      // The driver still holds the process handle, so the exit code can be read after the program
      // has ended. If it is still running after 10 s, the code reads as 259, the system's mark for
      // an active process.
      WaitForSingleObject(program.hProcess, 10000);
      GetExitCodeProcess(program.hProcess, &code);
      return static_cast<int>(code) == number(1) ? true : fail("exit code " + std::to_string(code));
    }
    if (c == "shot") {  // shot <name>: the main window as a BMP in the output folder
      // Has the window and its children painted before the call returns, so the picture does not
      // show an older state.
      RedrawWindow(main, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Sleep(400);
      RECT r{};
      GetWindowRect(main, &r);
      const int width = r.right - r.left, height = r.bottom - r.top;
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      BITMAPINFO bmi{};
      bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
      bmi.bmiHeader.biWidth = width;
      // A positive height stores the rows from bottom to top, the order a BMP file uses, so the
      // pixels can be written out unchanged.
      bmi.bmiHeader.biHeight = height;
      bmi.bmiHeader.biPlanes = 1;
      bmi.bmiHeader.biBitCount = 24;
      void* bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ old = SelectObject(memory, bitmap);
      // Copies from the screen and not from the window, so whatever covers the window is in the
      // picture too.
      BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
      // GDI may hold drawing calls back in a batch; the pixels must be complete before they are
      // read through the `bits` pointer.
      GdiFlush();
      // Rows are padded to a multiple of 4 bytes: a width of 901 needs 2703 bytes and takes up
      // 2704.
      const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
      BITMAPFILEHEADER file{};
      // The letters BM, which open a BMP file, as a little-endian number.
      file.bfType = 0x4D42;
      // 14 + 40 = 54 bytes. 24-bit pixels need no colour table, so they follow the two headers
      // directly.
      file.bfOffBits = sizeof file + sizeof bmi.bmiHeader;
      file.bfSize = file.bfOffBits + stride * static_cast<DWORD>(height);
      fs::create_directories(outFolder);
      std::ofstream out(outFolder / (wide(arg(1)) + L".bmp"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(&file), sizeof file);
      out.write(reinterpret_cast<const char*>(&bmi.bmiHeader), sizeof bmi.bmiHeader);
      out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride * height));
      // A bitmap must not be deleted while it is selected into a device context. The pixels belong
      // to the bitmap, so the file is written before this point.
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
      ReleaseDC(nullptr, screen);
      return true;
    }
    return fail("unknown command " + c);
  }
};

}  // namespace

// Runs the script line by line up to the first failure. The exit code is 0 when the commands
// passed, 1 when one failed, and 2 when the arguments are missing or the script cannot be read.
int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_driver <script> [output folder]\n");
    return 2;
  }
  // Has to come before the first use of window coordinates, which would otherwise be scaled for
  // the driver.
  SetProcessDPIAware();  // rectangles in the program's pixels
  Driver driver;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  driver.binFolder = fs::path(self).parent_path();
  driver.outFolder = argc > 2 ? fs::path(argv[2]) : fs::current_path();
  driver.scriptFolder = fs::path(argv[1]).parent_path();
  std::ifstream script{fs::path(argv[1])};
  if (!script) {
    std::fprintf(stderr, "cannot read %ls\n", argv[1]);
    return 2;
  }
  std::string line;
  int number = 0, commands = 0;
  while (std::getline(script, line)) {
    ++number;
    const std::vector<std::string> words = splitWords(line);
    // Blank lines and pure comments count towards the line number but not towards the commands.
    if (words.empty()) continue;
    ++commands;
    bool ok = false;
    try {
      ok = driver.run(words);
    } catch (const std::exception& e) {
      // Numbers that do not parse and file system errors arrive as exceptions. Turning them into
      // an ordinary failure keeps the clean-up below in force.
      driver.error = e.what();
    }
    if (!ok) {
      std::printf("%ls:%d: %s: %s\n", fs::path(argv[1]).filename().c_str(), number, line.c_str(),
                  driver.error.c_str());
      // Ends the program first and then puts the DPI back, so that a failed script leaves neither
      // a process nor a changed screen to the next one.
      driver.stop();
      driver.restoreDpi();
      return 1;
    }
  }
  // A script need not end with `stop`; the program is ended here in any case.
  driver.stop();
  driver.restoreDpi();
  std::printf("%ls: %d commands passed\n", fs::path(argv[1]).filename().c_str(), commands);
  return 0;
}
