#include "qr/qr_render_win.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <qrcodegen.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/pictures_win.h"
#include "qr/bank_directory.h"
#include "qr/memos.h"
#include "qr/qr_render.h"
#include "qr/vietqr_payload.h"

namespace quillmar {

std::vector<uint8_t> qrPngFromPayload(std::string_view payload) {
  const qrcodegen::QrCode symbol =
      qrcodegen::QrCode::encodeText(std::string(payload).c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  const int n = symbol.getSize();
  const int side = n * qrModulePixels + 2 * qrQuietZonePixels;

  Gdiplus::GpBitmap* raw = nullptr;
  gdip::GdipCreateBitmapFromScan0(side, side, 0, PixelFormat32bppRGB, nullptr, &raw);
  GdipBitmapPtr bitmap(raw);
  if (!bitmap) throw std::runtime_error("Khong tao duoc anh PNG");

  // The pixels are written directly: the same picture as filling one 8 x 8
  // rectangle per dark module on white, but GDI+ fills cost ~0.3 ms each
  // under Wine, and a symbol has hundreds of dark modules.
  Gdiplus::Rect all(0, 0, side, side);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB,
                               &data) != Gdiplus::Ok)
    throw std::runtime_error("Khong tao duoc anh PNG");
  {
    // One pixel row per module row, copied to its 8 lines; the quiet zone is white.
    std::vector<uint32_t> line(static_cast<size_t>(side));
    int lineRow = -2;  // module row held in `line`; -1 is the quiet zone
    for (int y = 0; y < side; ++y) {
      const int inSymbol = y - qrQuietZonePixels;
      const int row =
          inSymbol >= 0 && inSymbol < n * qrModulePixels ? inSymbol / qrModulePixels : -1;
      if (row != lineRow) {
        std::fill(line.begin(), line.end(), 0xFFFFFFFF);
        for (int x = 0; row >= 0 && x < n; ++x) {
          if (symbol.getModule(x, row))
            std::fill_n(line.begin() + qrQuietZonePixels + x * qrModulePixels, qrModulePixels,
                        0xFF000000);
        }
        lineRow = row;
      }
      std::memcpy(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t{data.Stride} * y, line.data(),
                  line.size() * sizeof(uint32_t));
    }
    gdip::GdipBitmapUnlockBits(bitmap.get(), &data);
  }
  return encodePng(bitmap.get());
}

std::vector<uint8_t> makeQrPng(QrProfile& profile) {
  profile = resolveBank(profile);
  const std::string memo = memoForPicture(profile);
  return qrPngFromPayload(buildVietQrPayload(profile, memo));
}

void showQrPreview(std::span<const uint8_t> png, HWND pictureControl, int dpi) {
  if (png.size() > UINT_MAX) throw std::runtime_error("Khong doc duoc anh");
  DecodedBitmap decoded;
  decoded.stream = memoryStream(png);
  if (!decoded.stream) throw std::runtime_error("Khong doc duoc anh");
  Gdiplus::GpBitmap* raw = nullptr;
  if (gdip::GdipCreateBitmapFromStream(decoded.stream.get(), &raw) != Gdiplus::Ok)
    throw std::runtime_error("Khong doc duoc anh");
  decoded.bitmap.reset(raw);
  const int side = MulDiv(166, dpi, 96);
  GdipBitmapPtr target = blankBitmap(side, side, PixelFormat32bppRGB, 0xFFFFFFFF);
  if (!target) throw std::runtime_error("Khong doc duoc anh");
  {
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gdip::GdipGetImageGraphicsContext(target.get(), &graphics) == Gdiplus::Ok) {
      GdipGraphicsPtr owner(graphics);
      gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
      gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
      gdip::GdipDrawImageRectI(graphics, decoded.get(), 0, 0, side, side);
    }
  }
  HBITMAP shown = nullptr;
  if (gdip::GdipCreateHBITMAPFromBitmap(target.get(), &shown, 0xFFFFFFFF) != Gdiplus::Ok)
    throw std::runtime_error("Khong doc duoc anh");
  auto previous = reinterpret_cast<HBITMAP>(
      SendMessageW(pictureControl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown)));
  if (previous && previous != shown) DeleteObject(previous);
  // Version 6 controls keep a copy of a 32-bpp bitmap instead of the bitmap itself.
  auto current =
      reinterpret_cast<HBITMAP>(SendMessageW(pictureControl, STM_GETIMAGE, IMAGE_BITMAP, 0));
  if (current != shown) DeleteObject(shown);
}

void releaseQrPreview(HWND pictureControl) {
  auto previous =
      reinterpret_cast<HBITMAP>(SendMessageW(pictureControl, STM_SETIMAGE, IMAGE_BITMAP, 0));
  if (previous) DeleteObject(previous);
}

}  // namespace quillmar
