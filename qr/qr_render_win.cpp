#include "qr/qr_render_win.h"

#include <qrcodegen.hpp>
#include <stdexcept>
#include <string>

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

  GdipBitmapPtr bitmap = blankBitmap(side, side, PixelFormat32bppRGB, 0xFFFFFFFF);
  if (!bitmap) throw std::runtime_error("Khong tao duoc anh PNG");
  {
    // A failed fill leaves a light module; only the encoding below can fail the call.
    Gdiplus::GpGraphics* graphics = nullptr;
    gdip::GdipGetImageGraphicsContext(bitmap.get(), &graphics);
    GdipGraphicsPtr graphicsOwner(graphics);
    Gdiplus::GpSolidFill* black = nullptr;
    gdip::GdipCreateSolidFill(0xFF000000, &black);
    GdipBrushPtr blackOwner(black);
    if (graphics && black) {
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          if (!symbol.getModule(x, y)) continue;
          gdip::GdipFillRectangleI(graphics, black, qrQuietZonePixels + qrModulePixels * x,
                                   qrQuietZonePixels + qrModulePixels * y, qrModulePixels,
                                   qrModulePixels);
        }
      }
    }
  }
  return encodePng(bitmap.get());
}

std::vector<uint8_t> makeQrPng(QrProfile& profile) {
  profile = resolveBank(profile);
  const std::string memo = memoForPicture(profile);
  return qrPngFromPayload(buildVietQrPayload(profile, memo));
}

void showQrPreview(std::span<const uint8_t> png, HWND pictureControl, int dpi) {
  GdipBitmapPtr decoded;
  {
    StreamPtr stream = memoryStream(png);
    if (!stream) throw std::runtime_error("Khong doc duoc anh");
    Gdiplus::GpBitmap* raw = nullptr;
    if (gdip::GdipCreateBitmapFromStream(stream.get(), &raw) != Gdiplus::Ok)
      throw std::runtime_error("Khong doc duoc anh");
    decoded.reset(raw);
  }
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
