// Times what the user waits for on the QR, backup and picker paths, under
// Wine or Windows, with a library of 5000 templates:
//   picker open   openTemplatePicker until its list has painted
//   picker key    one character typed into its search box, list repainted
//   QR preview    previewQrPage on the page's controls
//   export        exportBackupFile of the library (no pictures)
//   import        20 JPEGs to PNG, as a backup import does (with a folder of
//                 .jpg files given: pages_bench Z:\path\to\photos)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/picker.h"
#include "input/focus_context.h"
#include "library/backup.h"
#include "library/base64.h"
#include "library/gdiplus_win.h"
#include "library/library_file.h"
#include "library/pictures.h"
#include "library/placeholders.h"
#include "qr/qr_page.h"
#include "shell/page.h"
#include "shell/qr_account_page.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"
#include "ui/theme.h"

namespace {

using namespace quillmar;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, after which the ends are the minimum and maximum and element n / 2 is the
// median. It needs at least one sample.
void report(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-34s runs %3zu  mean %9.2f ms  median %9.2f ms  min %9.2f ms  max %9.2f ms\n", name,
              ms.size(), sum / ms.size(), ms[ms.size() / 2], ms.front(), ms.back());
  // Flushing shows each result before the next, possibly long, measurement begins.
  std::fflush(stdout);
}

// 5000 templates with texts of a few hundred characters, some triggers.
std::vector<Snippet> bigLibrary() {
  const std::u16string words[] = {u"Báo giá",    u"Chào anh", u"đơn hàng",
                                  u"giao hàng",  u"cảm ơn",   u"khuyến mãi",
                                  u"thanh toán", u"địa chỉ",  u"số lượng"};
  std::vector<Snippet> out(kMaxSnippets);
  for (size_t i = 0; i < out.size(); ++i) {
    Snippet& s = out[i];
    // Three counters of different period vary the titles. For i = 27 they give words[0], the
    // letter B (27 % 26 = 1) and words[3] (27 / 9 = 3): "Báo giá B giao hàng". Since 27 divides by
    // 3, it also gets the trigger ";m27".
    s.title = words[i % 9] + u" " + std::u16string(1, u'A' + i % 26) + u" " + words[(i / 9) % 9];
    if (i % 3 == 0) {
      const std::string code = ";m" + std::to_string(i);
      // Copying char by char into UTF-16 is correct here because the code is pure ASCII.
      s.trigger.assign(code.begin(), code.end());
    }
    for (int k = 0; k < 30; ++k) s.text += words[(i + k) % 9] + u" ";
  }
  return out;
}

// ---- picker --------------------------------------------------------------

Clock::time_point openStart;
std::vector<double> openTimes;
std::vector<double> keyTimes;
// Together with openStart this tells watchMessages where a run stands: waiting for the list's
// paint, paint seen, or already measured. benchPicker sets both again before each opening.
bool painted = false;
quillmar::ScopedWindowsHook getMessageHook;

// The list's first WM_PAINT comes out of the queue: mark it, and take the
// time at the next message (the paint has then been dispatched).
LRESULT CALLBACK watchMessages(int code, WPARAM wParam, LPARAM lParam) {
  // A message that is only peeked at, without removal, will come again. Counting removals alone
  // keeps one message from being taken for two.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const MSG& msg = *reinterpret_cast<MSG*>(lParam);
    HWND picker = FindWindowW(L"QuillmarPicker", nullptr);
    if (picker && !painted && msg.message == WM_PAINT && msg.hwnd == GetDlgItem(picker, 101)) {
      painted = true;
      // The hook sees WM_PAINT before it is dispatched. The posted WM_NULL makes sure that another
      // message follows, so the time is taken even if the queue would otherwise stay empty.
      PostMessageW(picker, WM_NULL, 0, 0);
    } else if (picker && painted && openStart != Clock::time_point{}) {
      openTimes.push_back(msSince(openStart));
      // Clearing the start time closes this branch for the messages that still arrive in this run;
      // without it the keys would be typed again for each of them.
      openStart = {};
      // One keystroke at a time in the open picker, each until the list repainted.
      HWND search = GetDlgItem(picker, 100);
      HWND list = GetDlgItem(picker, 101);
      // The keys build "bao g" and delete it, then do the same with "a" and "m1". The box is empty
      // again after these 16 samples, and deletions, which widen the result, are timed as well as
      // letters.
      const wchar_t keys[] = {L'b',  L'a',  L'o', L' ',  L'g', L'\b', L'\b', L'\b',
                              L'\b', L'\b', L'a', L'\b', L'm', L'1',  L'\b', L'\b'};
      for (wchar_t c : keys) {
        const auto start = Clock::now();
        // Sent straight to the edit control, WM_CHAR is handled before the call returns.
        // UpdateWindow then makes the list paint inside the timed span.
        SendMessageW(search, WM_CHAR, c, 1);
        UpdateWindow(list);
        keyTimes.push_back(msSince(start));
      }
      // Posted, not sent: the hook is still running inside the picker's message retrieval, and the
      // close is handled only after it has returned.
      PostMessageW(picker, WM_CLOSE, 0, 0);
    }
  }
  return CallNextHookEx(getMessageHook.get(), code, wParam, lParam);
}

void benchPicker(HWND main) {
  // The hook is limited to this thread, so its procedure can live in the program itself and no
  // module handle is passed.
  getMessageHook.reset(
      SetWindowsHookExW(WH_GETMESSAGE, watchMessages, nullptr, GetCurrentThreadId()));
  for (int run = 0; run < 8; ++run) {
    painted = false;
    openStart = Clock::now();
    openTemplatePicker({main, main});
  }
  getMessageHook.reset();
  // Seven of the eight openings remain. The keystrokes of the first run are kept, so keyTimes
  // holds 8 x 16 = 128 samples.
  openTimes.erase(openTimes.begin());  // first run: class registration, fonts
  report("picker open, list painted", openTimes);
  report("picker search keystroke", keyTimes);

  // The filtering part of a keystroke alone.
  const std::vector<Snippet> snapshot = snapshotLibrary().snippets;
  const std::u16string queries[] = {u"b", u"ba", u"bao", u"bao ", u"bao g", u"a", u"m1"};
  std::vector<double> filter;
  for (int run = 0; run < 10; ++run) {
    for (const std::u16string& q : queries) {
      const auto start = Clock::now();
      // Storing the size in a volatile keeps the compiler from dropping a search whose result
      // nobody reads.
      volatile size_t n = searchSnippets(snapshot, q).size();
      (void)n;
      filter.push_back(msSince(start));
    }
  }
  report("picker filter only", filter);
}

// ---- QR page ---------------------------------------------------------------

void benchQrPreview(HWND main) {
  // For a child window the menu argument carries the control id, and by that id the page code
  // finds these controls. Position and size are the same for all of them, so they overlap.
  auto add = [main](const wchar_t* cls, DWORD style, int id) {
    CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 166, 166, main,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  add(L"COMBOBOX", CBS_DROPDOWN, 430);
  for (int id : {431, 432, 433, 435}) add(L"EDIT", 0, id);
  for (int id : {437, 438}) add(L"STATIC", 0, id);
  add(L"STATIC", SS_BITMAP | SS_CENTERIMAGE, 436);
  markPageShown(1);
  loadQrPage();
  // Filled in after loadQrPage, so that loading the page cannot overwrite the value.
  setControlText(433, L"150000");
  std::vector<double> ms;
  for (int run = 0; run < 30; ++run) {
    const auto start = Clock::now();
    previewQrPage();
    // Painting the picture control belongs to the sample, since the user waits for that as well.
    UpdateWindow(mainControl(436));
    ms.push_back(msSince(start));
  }
  report("QR preview (random memo)", ms);
}

// ---- backup ---------------------------------------------------------------

void benchExport(const std::filesystem::path& folder) {
  std::vector<double> ms;
  for (int run = 0; run < 10; ++run) {
    const auto start = Clock::now();
    // Each run writes the same export.json, so the size printed below is that of the last export.
    exportBackupFile(folder / "export.json", folder / "data");
    ms.push_back(msSince(start));
  }
  std::printf("export file: %ju bytes\n",
              static_cast<uintmax_t>(std::filesystem::file_size(folder / "export.json")));
  report("export, 5000 templates", ms);
}

void benchPictures(const std::filesystem::path& photos) {
  std::vector<SnippetRecord> records;
  uintmax_t jpegBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(photos)) {
    // The comparison is exact: "a.JPG" and "a.jpeg" are passed over.
    if (entry.path().extension() != ".jpg") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    jpegBytes += bytes.size();
    SnippetRecord r;
    r.imageData = base64Encode(bytes);
    r.fileExtension = "jpg";
    records.push_back(std::move(r));
  }
  if (records.empty()) return;
  std::vector<double> each;
  auto last = Clock::now();
  const auto start = last;
  // The progress callback is taken to come before each picture, so a call ends the time of the
  // picture before it. With three pictures, calls 2 and 3 record the first two, and the push after
  // normalizePicturesToPng records the third.
  normalizePicturesToPng(
      records, [](std::span<const uint8_t> bytes) { return decodePictureToPng(bytes); },
      [&](size_t number, size_t) {
        if (number > 1) each.push_back(msSince(last));
        last = Clock::now();
      });
  each.push_back(msSince(last));
  const double total = msSince(start);
  uintmax_t pngBytes = 0;
  // The records now hold the PNGs as base64, so they are decoded to count bytes. The total time
  // was read before this.
  for (const SnippetRecord& r : records) pngBytes += base64Decode(r.imageData).size();
  std::printf("%zu JPEGs, %ju bytes -> PNG %ju bytes; all pictures %.0f ms\n", records.size(),
              jpegBytes, pngBytes, total);
  report("one picture to PNG", each);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const quillmar::ComApartment com(COINIT_APARTMENTTHREADED);
  const quillmar::GdiplusSession gdiplus;
  SetProcessDPIAware();
  // A fixed 96 dpi, which is 100 % scaling, keeps font and control sizes the same on every
  // machine.
  setScreenDpi(96);
  buildPalette();
  createFonts();

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillmar-bench";
  std::filesystem::create_directories(folder / "data");
  // Must come before replaceLibrary, so that the 5000 templates go into the temporary folder.
  setLibraryFilePath(folder / "data" / "library.json");
  replaceLibrary(bigLibrary(), {"VCB", "0123456789", "NGUYEN VAN A", "", "", true});

  // A plain STATIC window serves as owner of the picker and parent of the QR controls. It has to
  // be stored in mainWindow before the measurements, which reach the controls through mainControl.
  HWND main = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 900,
                              664, nullptr, nullptr, nullptr, nullptr);
  mainWindow = main;
  benchPicker(main);
  benchQrPreview(main);
  benchExport(folder);
  if (argc > 1) benchPictures(argv[1]);

  // The preview picture is released while the control that shows it still exists.
  releaseQrPreview();
  DestroyWindow(main);
  std::filesystem::remove_all(folder);
  return 0;
}
