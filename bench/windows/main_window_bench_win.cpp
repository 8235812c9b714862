// Main window timings with 5000 templates, in process under Wine:
//   scripts/wine-run.sh build/windows/bin/main_window_bench.exe
// building the window (all pages, list filled, editor loaded, themed), one
// keystroke in the search box until the list is rebuilt and painted, and
// saving one template (library.json written, list refreshed).
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/data_folder.h"
#include "library/gdiplus_win.h"
#include "library/library_file.h"
#include "library/template_model.h"
#include "library/text_encoding.h"
#include "shell/main_window.h"
#include "state/shared_state.h"
#include "ui/dpi.h"
#include "ui/theme.h"

namespace fs = std::filesystem;
using namespace quillmar;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Empties the queue without waiting: PeekMessageW returns zero as soon as nothing is left.
// Messages that handlers post meanwhile are dispatched in the same call.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Takes the samples by value, so sorting leaves the caller's order alone. At least one sample is
// needed; the median is element n / 2, index 17 of the 35 keystrokes, and with an even count the
// upper of the two middle ones.
void report(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  double sum = 0;
  for (double s : samples) sum += s;
  std::printf("%-44s median %7.1f ms  min %7.1f ms  mean %7.1f ms  (%zu runs)\n", what,
              samples[samples.size() / 2], samples.front(), sum / samples.size(), samples.size());
}

// 5000 templates of about 650 characters, as a busy shop would have.
void writeLibrary(const fs::path& folder) {
  std::vector<Snippet> snippets(kMaxSnippets);
  for (std::size_t i = 0; i < snippets.size(); ++i) {
    const std::string n = std::to_string(i);
    std::string text = "Chào anh/chị {ten_khach}, báo giá sản phẩm số " + n + ": ";
    for (int k = 0; k < 40; ++k) text += "nội dung dài ";
    snippets[i].title = utf8ToUtf16("Báo giá " + n);
    snippets[i].trigger = utf8ToUtf16(";mau" + n);
    snippets[i].text = utf8ToUtf16(text);
  }
  {
    std::lock_guard lock(libraryMutex());
    setLiveSnippets(snippets);
  }
  fs::create_directories(folder);
  // The path has to be set before updateSnippetAt, which saves to it.
  setLibraryFilePath(folder / "library.json");
  // Entry 0 is replaced by itself: the content stays the same, and the call serves to get
  // library.json written.
  if (!updateSnippetAt(0, snippets[0])) std::printf("could not write the library\n");
}

}  // namespace

int wmain() {
  SetProcessDPIAware();
  const quillmar::ComApartment com(COINIT_APARTMENTTHREADED);
  const quillmar::GdiplusSession gdiplus;

  // The tick count gives each start of the program a folder of its own, which the end of wmain can
  // delete whole.
  const fs::path base =
      fs::temp_directory_path() / ("quillmar-bench-" + std::to_string(GetTickCount64()));
  writeLibrary(base / "QuillmarRevuzeverarBeta");

  std::vector<double> build, keystroke, save;
  for (int run = 0; run < 5; ++run) {
    initDataFolderIn(base);  // loads the 5000 templates as at start
    // Loading the library and the palette happens before the clock starts, so neither counts as
    // building the window.
    buildPalette();
    const auto start = Clock::now();
    HWND window = createMainWindow(GetModuleHandleW(nullptr));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    pump();
    build.push_back(msSince(start));

    HWND search = GetDlgItem(window, 411);
    HWND list = GetDlgItem(window, 200);
    // Seven samples per run, 35 in all. Every entry replaces the whole search text, so "bao gia
    // 4999" arrives in one step, and the final empty string brings the unfiltered list back.
    for (const wchar_t* typed : {L"b", L"ba", L"bao", L"bao ", L"bao g", L"bao gia 4999", L""}) {
      const auto typedAt = Clock::now();
      // Selecting from 0 to -1 marks the whole text, so that EM_REPLACESEL replaces the previous
      // query instead of adding to it.
      SendMessageW(search, EM_SETSEL, 0, -1);
      SendMessageW(search, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
      // UpdateWindow paints at once instead of leaving WM_PAINT in the queue. The list is a window
      // of its own and needs its own call.
      UpdateWindow(window);
      UpdateWindow(list);
      keystroke.push_back(msSince(typedAt));
    }
    // The run number makes the text differ from the one saved in the run before. Setting it is not
    // part of the timed save.
    SetWindowTextW(GetDlgItem(window, 203), (L"Nội dung mới " + std::to_wstring(run)).c_str());
    const auto saveAt = Clock::now();
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(204, BN_CLICKED), 0);
    UpdateWindow(window);
    UpdateWindow(list);
    save.push_back(msSince(saveAt));

    DestroyWindow(window);
    pump();
    // Windows refuses to unregister a class while a window of it exists, so this has to follow
    // DestroyWindow. The next run then starts without the class, as the first one did.
    UnregisterClassW(kMainWindowClass, GetModuleHandleW(nullptr));
    mainWindow.store(nullptr);
  }
  report("build the main window and show it", build);
  report("one keystroke in the search box (5000)", keystroke);
  report("save one template (5000)", save);
  std::error_code ignored;
  // The error_code overload does not throw, so a file still held open cannot end the program after
  // the results are printed.
  fs::remove_all(base, ignored);
  return 0;
}
