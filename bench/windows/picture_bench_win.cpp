// Times the picture work of a paste under Wine or Windows: a transfer QR
// (makeQrPng), the PNG normalisation of a 12-megapixel JPEG kept at its size
// and shrunk to 2048 px (decodePictureToPng), the paste of the shrunk picture
// and a backup import of 20 such photos with the shrink.
// Usage: picture_bench [photo.jpg]; without a file a 4000 x 3000 JPEG is
// synthesised with GDI+ first.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "input/clipboard.h"
#include "library/backup.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/pictures.h"
#include "library/pictures_win.h"
#include "qr/qr_render.h"

#ifdef QUILLMAR_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

using quillmar::gdip::GdipBitmapLockBits;
using quillmar::gdip::GdipBitmapUnlockBits;

// Gradients with fine noise, so that the JPEG costs about what a photo does.
std::vector<uint8_t> syntheticJpeg(int width, int height) {
  // Paints a bitmap pixel by pixel, then lets the GDI+ JPEG encoder write it to a memory stream
  // and copies the bytes out. The result is empty if there is no JPEG encoder or the memory cannot
  // be locked.
  quillmar::GdipBitmapPtr bitmap =
      quillmar::blankBitmap(width, height, PixelFormat32bppARGB, 0xFFFFFFFF);
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data{};
  GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
  // The fixed seed gives the same picture in every run, so timings can be compared.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    // Stride counts bytes, so the offset is added to a byte pointer before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t noise = random() & 0x0F;
      // The mask keeps each channel within its byte, so it cannot spill into its neighbour. Values
      // wrap: at x = 3999 of 4000 red is 254, and with noise 15 the sum 269 becomes 13.
      const uint32_t r = (x * 255 / width + noise) & 0xFF, g = (y * 255 / height + noise) & 0xFF,
                     b = ((x + y) * 127 / (width + height) + noise * 2) & 0xFF;
      row[x] = 0xFF000000 | r << 16 | g << 8 | b;
    }
  }
  // Unlocking hands the written pixels back to the bitmap, so it has to come before the encoder
  // reads them.
  GdipBitmapUnlockBits(bitmap.get(), &data);

  UINT count = 0, size = 0;
  quillmar::gdip::GdipGetImageEncodersSize(&count, &size);
  // The size is in bytes and exceeds count times the structure, because the strings the entries
  // point to lie in the same buffer. The buffer must therefore outlive the use of jpeg.
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  quillmar::gdip::GdipGetImageEncoders(count, size, codecs);
  const auto* jpeg = std::find_if(codecs, codecs + count, [](const Gdiplus::ImageCodecInfo& c) {
    return std::wstring_view(c.MimeType) == L"image/jpeg";
  });
  if (jpeg == codecs + count) return {};
  quillmar::StreamPtr owner;
  // TRUE lets the stream free its memory block on release, so the bytes are copied while owner is
  // alive. The lock below is declared later and thus released first.
  CreateStreamOnHGlobal(nullptr, TRUE, owner.put());
  IStream* stream = owner.get();
  quillmar::gdip::GdipSaveImageToStream(bitmap.get(), stream, &jpeg->Clsid, nullptr);
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream, &memory);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  const quillmar::ScopedGlobalLock<const uint8_t> bytes(memory);
  if (!bytes.get()) return {};
  // The length comes from Stat, because the memory block may be larger than what was written to
  // the stream.
  return std::vector<uint8_t>(bytes.get(), bytes.get() + stat.cbSize.QuadPart);
}

#ifdef QUILLMAR_BENCH_ZLIB
// A plain PNG writer on zlib, as libpng would write it: 24-bit RGB rows, each
// with the Sub filter, one IDAT chunk of deflate at `level`.
std::vector<uint8_t> zlibPng(Gdiplus::GpBitmap* bitmap, int level) {
  UINT w = 0, h = 0;
  quillmar::gdip::GdipGetImageWidth(bitmap, &w);
  quillmar::gdip::GdipGetImageHeight(bitmap, &h);
  Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData data{};
  if (GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) !=
      Gdiplus::Ok)
    return {};
  std::vector<uint8_t> raw;
  // One filter byte per row plus three bytes per pixel: 2048 x 1536 needs 1536 x 6145 = 9,438,720
  // bytes.
  raw.reserve(size_t{h} * (1 + 3 * w));
  for (UINT y = 0; y < h; ++y) {
    // The stride is negative for a bottom-up bitmap, so the row offset is computed signed.
    const auto* row = static_cast<const uint8_t*>(data.Scan0) + ptrdiff_t{data.Stride} * y;
    raw.push_back(1);  // Sub
    for (UINT i = 0; i < 3 * w; i += 3) {
      for (int c = 0; c < 3; ++c) {  // BGR in memory, RGB in the file
        // Sub stores the difference from the same channel one pixel to the left, with 0 left of
        // the first pixel. It is taken modulo 256: 10 after 12 is stored as 254, and a reader
        // adding 12 gets 10 back.
        const uint8_t v = row[i + 2 - c], left = i >= 3 ? row[i - 3 + 2 - c] : 0;
        raw.push_back(static_cast<uint8_t>(v - left));
      }
    }
  }
  GdipBitmapUnlockBits(bitmap, &data);
  // compressBound gives the worst case for the buffer. compress2 overwrites packedSize with the
  // real length, to which the vector is then cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), level);
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Writes the length, type, body and checksum of one chunk, numbers with the high byte first. The
  // length counts the body alone, while the CRC covers type and body; that is why start is taken
  // after the length is out.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(body.size() >> s));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(crc >> s));
  };
  std::vector<uint8_t> header;
  for (UINT v : {w, h})
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<uint8_t>(v >> s));
  // Eight bits per channel and colour type 2, plain RGB, which matches the three bytes per pixel
  // written above. The zeros are compression, filter method and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}
#endif

// Calls the function runs + 1 times, the first one untimed, so a lambda with side effects leaves
// behind the result of its last call. runs must be at least 1 for the median and the mean.
template <typename F>
void timeIt(const char* name, int runs, F&& call) {
  call();  // warm-up: encoders, caches
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    call();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-44s runs %3d  mean %8.2f ms  median %8.2f ms  min %8.2f ms\n", name, runs,
              sum / runs, ms[ms.size() / 2], ms.front());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // lines show as they come under wine-run
  const quillmar::GdiplusSession gdiplus;
  // All picture work below goes through GDI+, so without it there is nothing to measure.
  if (gdiplus.status() != Gdiplus::Ok) return 1;

  quillmar::QrProfile fixedMemo;
  fixedMemo.bankID = "970436";
  fixedMemo.accountNumber = "0123456789";
  fixedMemo.amount = "50000";
  fixedMemo.defaultMemo = "cam on va hen gap lai";
  fixedMemo.randomMemo = false;
  quillmar::QrProfile randomMemo = fixedMemo;
  randomMemo.randomMemo = true;
  timeIt("makeQrPng (fixed memo, 392 x 392)", 200, [&] {
    // makeQrPng gets a fresh copy each time, so that nothing it changes in the profile carries
    // over into the next run.
    quillmar::QrProfile copy = fixedMemo;
    quillmar::makeQrPng(copy);
  });
  timeIt("makeQrPng (random memo)", 200, [&] {
    quillmar::QrProfile copy = randomMemo;
    quillmar::makeQrPng(copy);
  });

  {
    quillmar::QrProfile copy = fixedMemo;
    // The QR picture is made and decoded once, outside the timing, which leaves only the encoder
    // in the samples.
    quillmar::DecodedBitmap qr = quillmar::decodeBitmap(quillmar::makeQrPng(copy));
    timeIt("  of which PNG encoding (GDI+ encoder)", 200, [&] { quillmar::encodePng(qr.get()); });
  }

  std::vector<uint8_t> photo;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    photo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    photo = syntheticJpeg(4000, 3000);
  }
  // Covers both sources: a file that cannot be read and a synthesis that failed each leave the
  // vector empty.
  if (photo.empty()) {
    std::printf("no JPEG to decode\n");
    return 1;
  }
  timeIt("  of which JPEG decoding (GDI+ bitmap)", 5, [&] {
    quillmar::DecodedBitmap bitmap = quillmar::decodeBitmap(photo);
    // One pixel is enough to start the decoder and keeps the copying of pixels out of the result.
    Gdiplus::Rect all(0, 0, 1, 1);
    Gdiplus::BitmapData data{};  // locking forces the decoder to run
    if (GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB,
                           &data) == Gdiplus::Ok)
      GdipBitmapUnlockBits(bitmap.get(), &data);
  });
  size_t pngSize = 0;
  std::string error;
  timeIt("decodePictureToPng, kept (answer no)", 3, [&] {
    try {
      // The exception is caught inside the timed call, so the other runs go on and the time up to
      // the refusal counts as a sample. One failure is enough to have the error printed instead of
      // the size.
      pngSize = quillmar::decodePictureToPng(photo).size();
    } catch (const std::exception& e) {
      error = e.what();  // a noisy photo can exceed the 25 MB PNG limit
    }
  });
  if (error.empty())
    std::printf("JPEG %zu bytes -> PNG %zu bytes\n", photo.size(), pngSize);
  else
    std::printf("JPEG %zu bytes -> error \"%s\"\n", photo.size(), error.c_str());

  // Stands for the user's answer to the shrink question, so that no dialog interrupts the timing.
  const auto yes = [](quillmar::PixelSize) { return true; };
  std::vector<uint8_t> shrunk;
  timeIt("decodePictureToPng, shrunk (answer yes)", 5,
         [&] { shrunk = quillmar::decodePictureToPng(photo, yes); });
  {
    // The shrunk PNG is decoded again to learn its real size and to have a bitmap for timing the
    // encoder alone.
    quillmar::DecodedBitmap small = quillmar::decodeBitmap(shrunk);
    UINT w = 0, h = 0;
    quillmar::gdip::GdipGetImageWidth(small.get(), &w);
    quillmar::gdip::GdipGetImageHeight(small.get(), &h);
    std::printf("JPEG %zu bytes -> PNG %zu bytes, %u x %u\n", photo.size(), shrunk.size(), w, h);
    timeIt("  of which PNG encoding of the shrunk bitmap", 5,
           [&] { quillmar::encodePng(small.get()); });
#ifdef QUILLMAR_BENCH_ZLIB
    for (const int level : {1, 6}) {
      std::vector<uint8_t> png;
      const std::string name = "  zlib PNG writer instead, level " + std::to_string(level);
      timeIt(name.c_str(), 5, [&] { png = zlibPng(small.get(), level); });
      quillmar::DecodedBitmap again = quillmar::decodeBitmap(png);
      UINT againWidth = 0;
      // If decoding fails, againWidth stays 0 and the line ends with "no". Only the width is
      // compared, not the pixels.
      if (again) quillmar::gdip::GdipGetImageWidth(again.get(), &againWidth);
      std::printf("  zlib PNG %zu bytes, decodes again: %s\n", png.size(),
                  againWidth == w ? "yes" : "no");
    }
#endif
  }

  // The paste of the stored picture: the UI thread's preparation (the
  // clipboard forms of the stored PNG) and the hook thread's share, handing
  // the ready blocks to the clipboard. Encoding the stored PNG again, as the
  // paste once did, is timed for comparison.
  timeIt("stored PNG encoded again (paste once did)", 5,
         [&] { quillmar::decodePictureToPng(shrunk); });
  timeIt("paste, UI side: prepareClipboardPicture", 5,
         [&] { quillmar::prepareClipboardPicture(shrunk); });
  {
    std::vector<double> hook;
    for (int i = 0; i < 5; ++i) {
      // Prepared anew in each round and before the clock starts: the clipboard takes over the
      // memory it is given, so one picture cannot be handed over twice.
      quillmar::ClipboardPicture picture = quillmar::prepareClipboardPicture(shrunk);
      const auto start = std::chrono::steady_clock::now();
      const bool set = quillmar::clipboardSetPicture(picture);
      hook.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      if (!set) std::printf("clipboard refused\n");
    }
    std::sort(hook.begin(), hook.end());
    // Index 2 is the median only as long as the loop makes five runs.
    std::printf("%-44s runs %3d  median %8.2f ms  max %8.2f ms\n",
                "paste, hook side: clipboardSetPicture", 5, hook[2], hook.back());
  }

  // A backup import of 20 such photos with the answer yes: counting the large
  // ones, then every picture to PNG, then the reader's limit on all pictures.
  {
    std::vector<quillmar::SnippetRecord> records(20);
    const std::string encoded = quillmar::base64Encode(photo);
    for (auto& r : records) {
      r.imageData = encoded;
      r.fileExtension = "jpg";
    }
    // The clock runs until the final printf, so counting, converting, copying the records into the
    // document and the limit check are all included.
    const auto start = std::chrono::steady_clock::now();
    size_t large = 0;
    for (const auto& r : records)
      large += quillmar::offersShrink(quillmar::base64Decode(r.imageData)) ? 1 : 0;
    // Replaces the pictures in place, so the document has to be filled after it to be checked with
    // the PNGs rather than the JPEGs.
    quillmar::normalizePicturesToPng(records, [&](std::span<const uint8_t> bytes) {
      return quillmar::decodePictureToPng(bytes, yes);
    });
    quillmar::LibraryDocument document;
    document.snippets = records;
    std::string refused = "nothing refused";
    // Going over the limit is reported by an exception. Its text becomes part of the result line,
    // and the run still ends normally.
    try {
      quillmar::checkPictureTotal(document);
    } catch (const std::exception& e) {
      refused = e.what();
    }
    size_t total = 0;
    // Four base64 characters hold three bytes. Padding is counted too, so each picture may come
    // out up to two bytes too large: "QQ==" counts as 3 but holds 1.
    for (const auto& r : records) total += r.imageData.size() / 4 * 3;
    std::printf("import of 20 photos, answer yes: %zu large, %.1f s, pictures %zu bytes, %s\n",
                large,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                total, refused.c_str());
  }
  return 0;
}
