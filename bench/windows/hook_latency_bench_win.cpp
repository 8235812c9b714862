// What the hook thread waits for while the UI thread works, under Wine or
// Windows: trigger-code lookups (a Space after ";code") during repeated saves
// of a 5000-template library, and the hook thread's own share of a paste of a
// 12-megapixel picture. A key that arrives meanwhile waits as long.
// Usage: hook_latency_bench
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "input/clipboard.h"
#include "library/library_file.h"
#include "library/pictures_win.h"
#include "library/template_model.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value, so sorting leaves the caller's order alone. There must be at least
// one. With 100 or fewer the p99 index is the last one, so p99 equals max: for 20 samples, 20 * 99
// / 100 = 19.
void report(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-48s n %6zu  median %8.3f ms  p99 %8.3f ms  max %8.3f ms\n", name, ms.size(),
              ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
}

void lookupsDuringSaves() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "quillmar-hook-latency-bench";
  std::filesystem::create_directories(folder);
  // Points the library at a scratch folder before anything is stored, so that the saves below go
  // there.
  quillmar::setLibraryFilePath(folder / "library.json");
  std::vector<quillmar::Snippet> list(quillmar::kMaxSnippets);
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i].title = u"Mẫu " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    // Writes the index as three base-26 letters, lowest first, which keeps all codes distinct up
    // to 17,576 templates. Index 42 gives 16, 1, 0 and so ";tqba".
    list[i].trigger = u";t" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                      std::u16string(1, static_cast<char16_t>(u'a' + i / 26 % 26)) +
                      std::u16string(1, static_cast<char16_t>(u'a' + i / 676 % 26));
    list[i].text = std::u16string(400, u'ư');
  }
  quillmar::replaceLibrary(list, {});
  // The writer below updates only entries 0 to 19, and with unchanged content, so this code can be
  // found throughout.
  const std::u16string code = list[42].trigger;

  // The one variable both threads use while they run, hence atomic. The writer thread stands in
  // for the UI thread, and this thread for the hook.
  std::atomic<bool> saving{true};
  std::vector<double> saves;
  std::thread writer([&] {
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      quillmar::updateSnippetAt(static_cast<std::size_t>(i), list[static_cast<std::size_t>(i)]);
      saves.push_back(msSince(start));
    }
    saving = false;
  });
  std::vector<double> lookups;
  while (saving) {
    const auto start = Clock::now();
    if (!quillmar::findByTrigger(code)) std::printf("lookup failed\n");
    lookups.push_back(msSince(start));
    // Outside the timed span; it spaces the samples out and keeps this loop from taking a whole
    // core from the writer.
    Sleep(1);
  }
  // The writer fills the saves vector without a lock, so it may be read only after the join.
  writer.join();
  report("save of 5000 templates (UI thread)", saves);
  report("trigger lookup during those saves (hook)", lookups);
  std::filesystem::remove_all(folder);
}

// A noisy 4000 x 3000 picture as PNG, the form pictures have in the library.
std::vector<uint8_t> noisyPng(int width, int height) {
  quillmar::GdipBitmapPtr bitmap =
      quillmar::blankBitmap(width, height, PixelFormat32bppARGB, 0xFFFFFFFF);
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data{};
  quillmar::gdip::GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeWrite,
                                     PixelFormat32bppARGB, &data);
  // A fixed seed gives the same picture, and so the same PNG size, in every run.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    // Stride counts bytes, so the row offset is added to a byte pointer before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t noise = random() & 0x07;
      // Opaque ARGB: red grows with x, green with y, and noise of 0 to 7 is added so that the PNG
      // does not shrink as a smooth gradient would. The masks keep a sum above 255 out of the next
      // channel: 254 + 7 = 261 becomes 5.
      row[x] = 0xFF000000 | ((x * 255 / width + noise) & 0xFF) << 16 |
               ((y * 255 / height + noise) & 0xFF) << 8 | noise;
    }
  }
  // Must come before the encoding, as the bitmap is still locked for writing until then.
  quillmar::gdip::GdipBitmapUnlockBits(bitmap.get(), &data);
  return quillmar::encodePng(bitmap.get());
}

void picturePasteStep() {
  const std::vector<uint8_t> png = noisyPng(4000, 3000);
  std::printf("12-megapixel PNG: %zu bytes\n", png.size());
  std::vector<double> prepare;
  std::vector<double> hookStep;
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    quillmar::ClipboardPicture picture = quillmar::prepareClipboardPicture(png);
    prepare.push_back(msSince(start));
    // Restarted so that the hook thread's figure leaves out the preparation.
    start = Clock::now();
    if (!quillmar::clipboardSetPicture(picture)) std::printf("clipboard refused\n");
    hookStep.push_back(msSince(start));
  }
  report("picture forms prepared (UI thread)", prepare);
  report("picture put on the clipboard (hook thread)", hookStep);
}

}  // namespace

int main() {
  // Declared first so that GDI+ outlasts every bitmap made in the steps below.
  const quillmar::GdiplusSession gdiplus;
  if (gdiplus.status() != Gdiplus::Ok) return 1;
  lookupsDuringSaves();
  picturePasteStep();
  return 0;
}
