#include "qr/qr_render_win.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <qrcodegen.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/owners_win.h"
#include "library/pictures_win.h"
#include "library/text_encoding.h"
#include "qr/bank_directory.h"
#include "qr/memos.h"
#include "qr/qr_render.h"
#include "qr/vietqr_payload.h"

namespace quillmar {

namespace {

// Pixel sizes in the picture. Chats show a picture of about 400 pixels at
// half size or more: 26 pixels stay 13 there, the amount 17.
constexpr int kCaptionText = 26;
constexpr int kCaptionStrong = 34;
constexpr int kCaptionBottom = 24;
constexpr int kCaptionMargin = 16;
constexpr int kCaptionSmallest = 14;

int captionLineHeight(const CaptionLine& line) {
  return (line.strong ? kCaptionStrong : kCaptionText) * 3 / 2;
}

GdipFontFamilyPtr captionFamily() {
  Gdiplus::GpFontFamily* family = nullptr;
  if (gdip::GdipCreateFontFamilyFromName(L"Segoe UI", nullptr, &family) != Gdiplus::Ok) {
    family = nullptr;
    Gdiplus::GpFontFamily* generic = nullptr;
    // The generic family belongs to GDI+: a clone can be deleted like the others.
    if (gdip::GdipGetGenericFontFamilySansSerif(&generic) == Gdiplus::Ok)
      gdip::GdipCloneFontFamily(generic, &family);
  }
  return GdipFontFamilyPtr(family);
}

// Each line centred under the code, in near-black on the white picture;
// a line too wide for the picture is drawn smaller until it fits. Drawing
// errors leave a line out rather than the picture.
void drawCaption(Gdiplus::GpBitmap* bitmap, int width, const std::vector<CaptionLine>& caption) {
  if (caption.empty()) return;
  Gdiplus::GpGraphics* raw = nullptr;
  if (gdip::GdipGetImageGraphicsContext(bitmap, &raw) != Gdiplus::Ok) return;
  GdipGraphicsPtr graphics(raw);
  gdip::GdipSetTextRenderingHint(raw, Gdiplus::TextRenderingHintAntiAliasGridFit);
  const GdipFontFamilyPtr family = captionFamily();
  Gdiplus::GpStringFormat* rawFormat = nullptr;
  gdip::GdipCreateStringFormat(Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL, &rawFormat);
  const GdipStringFormatPtr format(rawFormat);
  Gdiplus::GpSolidFill* rawBrush = nullptr;
  gdip::GdipCreateSolidFill(0xFF161616, &rawBrush);
  const GdipBrushPtr brush(rawBrush);
  if (!family || !format || !brush) return;
  gdip::GdipSetStringFormatAlign(rawFormat, Gdiplus::StringAlignmentCenter);

  const float room = static_cast<float>(width - 2 * kCaptionMargin);
  // The last module row's quiet zone is above the first line.
  int y = width - qrQuietZonePixels / 2;
  for (const CaptionLine& line : caption) {
    const std::u16string units = utf8ToUtf16(line.text);
    const std::wstring text(units.begin(), units.end());
    const int style = line.strong ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    for (int size = line.strong ? kCaptionStrong : kCaptionText; size >= kCaptionSmallest; --size) {
      Gdiplus::GpFont* rawFont = nullptr;
      if (gdip::GdipCreateFont(family.get(), static_cast<float>(size), style, Gdiplus::UnitPixel,
                               &rawFont) != Gdiplus::Ok)
        break;
      const GdipFontPtr font(rawFont);
      const Gdiplus::RectF layout(0, 0, 10000, 1000);
      Gdiplus::RectF bounds;
      gdip::GdipMeasureString(raw, text.c_str(), static_cast<int>(text.size()), font.get(), &layout,
                              format.get(), &bounds, nullptr, nullptr);
      if (bounds.Width > room && size > kCaptionSmallest) continue;
      const Gdiplus::RectF where(static_cast<float>(kCaptionMargin), static_cast<float>(y), room,
                                 static_cast<float>(captionLineHeight(line)));
      gdip::GdipDrawString(raw, text.c_str(), static_cast<int>(text.size()), font.get(), &where,
                           format.get(), brush.get());
      break;
    }
    y += captionLineHeight(line);
  }
}

}  // namespace

std::vector<uint8_t> qrPngFromPayload(std::string_view payload,
                                      const std::vector<CaptionLine>& caption) {
  const qrcodegen::QrCode symbol =
      qrcodegen::QrCode::encodeText(std::string(payload).c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  const int n = symbol.getSize();
  const int side = n * qrModulePixels + 2 * qrQuietZonePixels;
  int height = side;
  for (const CaptionLine& line : caption) height += captionLineHeight(line);
  if (!caption.empty()) height += kCaptionBottom;

  Gdiplus::GpBitmap* raw = nullptr;
  gdip::GdipCreateBitmapFromScan0(side, height, 0, PixelFormat32bppRGB, nullptr, &raw);
  GdipBitmapPtr bitmap(raw);
  if (!bitmap) throw std::runtime_error("Khong tao duoc anh PNG");

  // The pixels are written directly: the same picture as filling one 8 x 8
  // rectangle per dark module on white, but GDI+ fills cost ~0.3 ms each
  // under Wine, and a symbol has hundreds of dark modules.
  Gdiplus::Rect all(0, 0, side, height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB,
                               &data) != Gdiplus::Ok)
    throw std::runtime_error("Khong tao duoc anh PNG");
  {
    // One pixel row per module row, copied to its 8 lines; the quiet zone is white.
    std::vector<uint32_t> line(static_cast<size_t>(side));
    int lineRow = -2;  // module row held in `line`; -1 is the quiet zone
    for (int y = 0; y < height; ++y) {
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
  drawCaption(bitmap.get(), side, caption);
  return encodePng(bitmap.get());
}

std::vector<uint8_t> makeQrPng(QrProfile& profile) {
  profile = resolveBank(profile);
  const std::string memo = memoForPicture(profile);
  return qrPngFromPayload(buildVietQrPayload(profile, memo));
}

std::vector<uint8_t> makeOrderQrPng(QrProfile& account, const Order& order, std::string& memo) {
  // The caption names the bank as the account has it, not by its BIN.
  const QrProfile asSaved = orderProfile(account, order);
  account = resolveBank(asSaved);
  memo = orderQrMemo(account, order);
  const std::string payload = buildVietQrPayload(account, memo);
  return qrPngFromPayload(payload, orderCaption(asSaved, order, memo));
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
  HBITMAP made = nullptr;
  if (gdip::GdipCreateHBITMAPFromBitmap(target.get(), &made, 0xFFFFFFFF) != Gdiplus::Ok)
    throw std::runtime_error("Khong doc duoc anh");
  ScopedBitmap shown(made);
  ScopedBitmap previous(reinterpret_cast<HBITMAP>(SendMessageW(
      pictureControl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown.get()))));
  if (previous.get() == shown.get()) previous.release();
  // Version 6 controls keep a copy of a 32-bpp bitmap instead of the bitmap itself.
  if (reinterpret_cast<HBITMAP>(SendMessageW(pictureControl, STM_GETIMAGE, IMAGE_BITMAP, 0)) ==
      shown.get()) {
    shown.release();  // the control owns it now
  }
}

void releaseQrPreview(HWND pictureControl) {
  const ScopedBitmap previous(
      reinterpret_cast<HBITMAP>(SendMessageW(pictureControl, STM_SETIMAGE, IMAGE_BITMAP, 0)));
}

}  // namespace quillmar
