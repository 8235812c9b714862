/*
 * Turns picture files into PNG kept as Base64 in a draft, and writes that PNG out again for
 * viewing. A chosen file passes from attachPicture through attachPictureFile to
 * decodePictureToPng, which decodes, measures, perhaps shrinks, turns and encodes it; the draft is
 * touched only after all of this has succeeded. GDI+ objects and streams go into owning pointers
 * as soon as they exist, so an exception or early return releases them. A decoded bitmap still
 * reads from its stream, so the stream has to outlive it.
 */
#include "library/pictures_win.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <climits>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "library/base64.h"
#include "library/data_folder.h"
#include "library/exif_orientation.h"
#include "library/pictures.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr const char* unsupportedPictureMessage =
    "Anh khong ho tro hoac qua 16 megapixel. Dung PNG/JPG/BMP/TIFF (HEIC can doi sang PNG).";

bool findPngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  if (gdip::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0) return false;
  // Sized by the byte count GDI+ reports, not count * sizeof: the strings that MimeType points to
  // lie in the same buffer, behind the array.
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (gdip::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wstring_view(codecs[i].MimeType) == L"image/png") {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// Turns the bitmap upright. The mirrored turns (5, 7) are done as a turn then
// a flip: Wine reads the combined types Rotate90FlipX and Rotate270FlipX the
// other way round from Windows.
bool applyOrientation(Gdiplus::GpBitmap* bitmap, int orientation) {
  auto step = [&](Gdiplus::RotateFlipType type) {
    return gdip::GdipImageRotateFlip(bitmap, type) == Gdiplus::Ok;
  };
  switch (orientation) {
    case 2:
      return step(Gdiplus::RotateNoneFlipX);
    case 3:
      return step(Gdiplus::Rotate180FlipNone);
    case 4:
      return step(Gdiplus::RotateNoneFlipY);
    // Orientation 5 mirrors along the main diagonal: the turn takes the top-left pixel to the top
    // right, and the flip brings it back to the top left.
    case 5:
      return step(Gdiplus::Rotate90FlipNone) && step(Gdiplus::RotateNoneFlipX);
    case 6:
      return step(Gdiplus::Rotate90FlipNone);
    // Here the top-left pixel goes to the bottom left and then to the bottom right, a mirror along
    // the other diagonal.
    case 7:
      return step(Gdiplus::Rotate270FlipNone) && step(Gdiplus::RotateNoneFlipX);
    case 8:
      return step(Gdiplus::Rotate270FlipNone);
    // 1 means already upright; an unknown value is treated the same way and counts as success.
    default:
      return true;
  }
}

// The whole picture drawn at `size` with GDI+'s best filter. Without alpha the
// copy is 24 bpp, which the PNG encoder writes smaller and sooner.
GdipBitmapPtr scaledBitmap(Gdiplus::GpBitmap* source, PixelSize size) {
  UINT width = 0, height = 0;
  gdip::GdipGetImageWidth(source, &width);
  gdip::GdipGetImageHeight(source, &height);
  Gdiplus::PixelFormat format = 0;
  gdip::GdipGetImagePixelFormat(source, &format);
  // Indexed formats are kept out of the 24 bpp path because a palette entry can be transparent.
  const bool opaque = (format & (PixelFormatAlpha | PixelFormatIndexed)) == 0;
  Gdiplus::GpBitmap* raw = nullptr;
  if (gdip::GdipCreateBitmapFromScan0(static_cast<INT>(size.width), static_cast<INT>(size.height),
                                      0, opaque ? PixelFormat24bppRGB : PixelFormat32bppARGB,
                                      nullptr, &raw) != Gdiplus::Ok)
    throw std::runtime_error("Khong du bo nho");
  GdipBitmapPtr target(raw);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (gdip::GdipGetImageGraphicsContext(target.get(), &graphics) != Gdiplus::Ok)
    throw std::runtime_error("Khong du bo nho");
  GdipGraphicsPtr owner(graphics);
  // Copies alpha values as they are instead of blending the picture with the empty target.
  gdip::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
  gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
  gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
  // Mirrored edges: the filter would otherwise blend a dark frame in.
  Gdiplus::GpImageAttributes* attributes = nullptr;
  // A failure here costs only the edge treatment: the pointer stays null, which the draw call
  // accepts.
  if (gdip::GdipCreateImageAttributes(&attributes) == Gdiplus::Ok)
    gdip::GdipSetImageAttributesWrapMode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  const Gdiplus::Status drawn = gdip::GdipDrawImageRectRectI(
      graphics, source, 0, 0, static_cast<INT>(size.width), static_cast<INT>(size.height), 0, 0,
      static_cast<INT>(width), static_cast<INT>(height), Gdiplus::UnitPixel, attributes, nullptr,
      nullptr);
  // Released before the status is looked at, since this pointer has no owner and the throw would
  // leak it.
  if (attributes) gdip::GdipDisposeImageAttributes(attributes);
  if (drawn != Gdiplus::Ok) throw std::runtime_error("Khong du bo nho");
  return target;
}

}  // namespace

// The stream takes its own copy of the bytes, so the span may end before it. The length is
// narrowed to UINT, which is why the callers compare with UINT_MAX first.
StreamPtr memoryStream(std::span<const uint8_t> bytes) {
  return StreamPtr(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
}

// Reports failure by a result without a bitmap instead of raising, which lets offersShrink answer
// false. The stream is handed back along with the bitmap because GDI+ may read pixels from it
// later.
DecodedBitmap decodeBitmap(std::span<const uint8_t> bytes) {
  DecodedBitmap out;
  if (bytes.size() > UINT_MAX) return out;
  out.stream = memoryStream(bytes);
  if (!out.stream) return out;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gdip::GdipCreateBitmapFromStream(out.stream.get(), &bitmap) == Gdiplus::Ok)
    out.bitmap.reset(bitmap);
  return out;
}

// Gives null when any step fails. The graphics object is declared after the bitmap, so on those
// early returns it is released before the bitmap it draws on.
GdipBitmapPtr blankBitmap(int width, int height, Gdiplus::PixelFormat format, Gdiplus::ARGB argb) {
  Gdiplus::GpBitmap* raw = nullptr;
  if (gdip::GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &raw) != Gdiplus::Ok)
    return nullptr;
  GdipBitmapPtr bitmap(raw);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (gdip::GdipGetImageGraphicsContext(bitmap.get(), &graphics) != Gdiplus::Ok) return nullptr;
  GdipGraphicsPtr owner(graphics);
  if (gdip::GdipGraphicsClear(graphics, argb) != Gdiplus::Ok) return nullptr;
  return bitmap;
}

std::vector<uint8_t> encodePng(Gdiplus::GpBitmap* bitmap) {
  CLSID png;
  if (!findPngEncoder(png)) throw std::runtime_error("Khong co PNG encoder");

  IStream* raw = nullptr;
  // TRUE makes the stream free its memory block on release, so the handle fetched below must not
  // be freed separately.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &raw)) || !raw)
    throw std::runtime_error("Khong du bo nho");
  StreamPtr stream(raw);

  // A failed save leaves the output empty, which is reported below.
  Gdiplus::Status saved = gdip::GdipSaveImageToStream(bitmap, stream.get(), &png, nullptr);

  std::vector<uint8_t> out;
  HGLOBAL memory = nullptr;
  STATSTG stat{};
  if (saved == Gdiplus::Ok && SUCCEEDED(GetHGlobalFromStream(stream.get(), &memory)) &&
      SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    // The length comes from the stream, because the memory block behind it can be larger than the
    // PNG written into it.
    const uint64_t size = stat.cbSize.QuadPart;
    if (size >= 1 && size < maxPictureFileBytes) {
      const ScopedGlobalLock<const uint8_t> data(memory);
      if (data.get()) out.assign(data.get(), data.get() + size);
    }
  }
  if (out.empty()) throw std::runtime_error("Khong tao duoc anh PNG");
  return out;
}

std::vector<uint8_t> decodePictureToPng(std::span<const uint8_t> bytes, const ShrinkQuestion& ask) {
  if (bytes.size() > UINT_MAX) throw std::runtime_error("Khong doc duoc anh");
  StreamPtr stream = memoryStream(bytes);
  if (!stream) throw std::runtime_error("Khong doc duoc anh");
  Gdiplus::GpBitmap* raw = nullptr;
  if (gdip::GdipCreateBitmapFromStream(stream.get(), &raw) != Gdiplus::Ok || !raw)
    throw std::runtime_error(unsupportedPictureMessage);
  // Declared after the stream and therefore destroyed before it, also when something below raises.
  GdipBitmapPtr bitmap(raw);
  UINT width = 0, height = 0;
  gdip::GdipGetImageWidth(bitmap.get(), &width);
  gdip::GdipGetImageHeight(bitmap.get(), &height);
  if (width == 0 || height == 0) throw std::runtime_error(unsupportedPictureMessage);

  // Phones store the sensor's pixels and the turn to view them in EXIF; the
  // decoder ignores the tag, so it is read from the file.
  const int orientation = exifOrientation(bytes);
  const PixelSize upright =
      orientationSwapsSides(orientation) ? PixelSize{height, width} : PixelSize{width, height};
  // The offer is for the upright size, but scaling comes before turning. A 4000×3000 photo with
  // orientation 6 is upright at 3000×4000 and offered 1536×2048; its bitmap is scaled to
  // 2048×1536, and the turn then gives 1536×2048.
  const std::optional<PixelSize> offer = shrinkOffer(upright);
  // The order matters: the user is bothered only when there is an offer, and an empty function is
  // never called, which would raise std::bad_function_call.
  const bool shrink = offer && ask && ask(upright);
  // A 6000×4000 picture (24,000,000 pixels) passes after a yes and is refused after a no or
  // without a question. Pictures too large for shrinkOffer get no offer and end here too. The
  // product is taken in 64 bits so that it cannot wrap.
  if (!shrink && uint64_t{width} * height > maxPicturePixels)
    throw std::runtime_error(unsupportedPictureMessage);

  // Shrunk first, so that only the small copy is turned.
  if (shrink)
    bitmap = scaledBitmap(bitmap.get(), orientationSwapsSides(orientation)
                                            ? PixelSize{offer->height, offer->width}
                                            : *offer);
  if (!applyOrientation(bitmap.get(), orientation)) throw std::runtime_error("Khong doc duoc anh");
  return encodePng(bitmap.get());
}

bool offersShrink(std::span<const uint8_t> bytes) {
  std::optional<PixelSize> size = headerPixelSize(bytes);
  // Decoding is the slow way, taken only when the header gives no size.
  if (!size) {
    DecodedBitmap decoded = decodeBitmap(bytes);
    if (!decoded) return false;
    size.emplace();
    gdip::GdipGetImageWidth(decoded.get(), &size->width);
    gdip::GdipGetImageHeight(decoded.get(), &size->height);
  }
  // The long side is the same either way up.
  return shrinkOffer(*size).has_value();
}

bool attachPicture(Snippet& draft, const ShrinkQuestion& ask) {
  // Pairs of label and pattern, each ended by a zero; the literal's own terminator adds the second
  // zero that closes the list.
  static constexpr wchar_t filter[] = L"Ảnh PNG, JPG, BMP, TIFF\0*.png;*.jpg;*.jpeg;*.bmp;*.tiff\0";
  // All zeros, so the dialog opens without a suggested file name.
  std::wstring buffer(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = mainWindow.load();
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // Zero means a cancelled dialog, but also one that could not be shown; both count as no choice.
  if (!GetOpenFileNameW(&ofn)) return false;
  attachPictureFile(draft, buffer.c_str(), ask);
  return true;
}

void attachPictureFile(Snippet& draft, const std::filesystem::path& file,
                       const ShrinkQuestion& ask) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw std::runtime_error("Khong doc duoc anh");
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > maxPictureFileBytes) throw std::runtime_error("Anh qua 25 MB");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(file, std::ios::binary);
  // Catches a file that cannot be opened as well as one that became shorter after its size was
  // taken: a partial read also fails the stream.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw std::runtime_error("Khong doc duoc anh");
  // The steps that can refuse the picture come before the first assignment, so a bad file leaves
  // the old picture and its QR flag in place.
  const std::string encoded = base64Encode(decodePictureToPng(bytes, ask));
  draft.imageData = encoded;
  draft.fileExtension = "png";
  draft.dynamicQR = false;  // a new picture replaces the QR code
}

std::filesystem::path writePreviewFile(const Snippet& draft) {
  if (draft.imageData.empty()) return {};
  const std::vector<uint8_t> bytes = base64Decode(draft.imageData);
  std::filesystem::path preview = dataFolder() / L"xem-truoc.png";
  // The temporary stream is closed at the end of this statement, so the data has been handed to
  // the system before viewPicture passes the path to the shell.
  std::ofstream(preview, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return preview;
}

void viewPicture(const Snippet& draft) {
  const std::filesystem::path preview = writePreviewFile(draft);
  if (preview.empty()) return;
  ShellExecuteW(mainWindow.load(), L"open", preview.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Empty imageData is what writePreviewFile and pictureStatusText take as "no picture".
void removePicture(Snippet& draft) {
  draft.imageData.clear();
  draft.fileExtension.clear();
}

// The QR flag is tested first, so a draft with both the flag and image data gets the QR text. The
// views point to literals and stay valid after the draft is gone.
std::string_view pictureStatusText(const Snippet& draft) {
  if (draft.dynamicQR) return "Mẫu dùng QR chuyển khoản. Bấm Lưu mẫu để ghi lại.";
  if (!draft.imageData.empty()) return "Đã chọn ảnh. Bấm Lưu mẫu để ghi lại.";
  return "Đã đổi tùy chọn. Bấm Lưu mẫu để ghi lại.";
}

}  // namespace quillmar
