// Small owners for GDI+ flat-API objects and COM streams, so that no error
// path leaks them. GDI+ must have been started (GdiplusStartup) by the caller.
#pragma once

#include <objidl.h>
#include <windows.h>
// objidl.h first: the GDI+ headers need IStream.
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <span>

namespace quillmar {

namespace gdip = Gdiplus::DllExports;

struct GdipImageDeleter {
  void operator()(Gdiplus::GpImage* image) const { gdip::GdipDisposeImage(image); }
};
struct GdipGraphicsDeleter {
  void operator()(Gdiplus::GpGraphics* graphics) const { gdip::GdipDeleteGraphics(graphics); }
};
struct GdipBrushDeleter {
  void operator()(Gdiplus::GpBrush* brush) const { gdip::GdipDeleteBrush(brush); }
};
struct GdipFontFamilyDeleter {
  void operator()(Gdiplus::GpFontFamily* family) const { gdip::GdipDeleteFontFamily(family); }
};
struct GdipFontDeleter {
  void operator()(Gdiplus::GpFont* font) const { gdip::GdipDeleteFont(font); }
};
struct GdipStringFormatDeleter {
  void operator()(Gdiplus::GpStringFormat* format) const { gdip::GdipDeleteStringFormat(format); }
};
struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};

using GdipBitmapPtr = std::unique_ptr<Gdiplus::GpBitmap, GdipImageDeleter>;
using GdipGraphicsPtr = std::unique_ptr<Gdiplus::GpGraphics, GdipGraphicsDeleter>;
using GdipBrushPtr = std::unique_ptr<Gdiplus::GpBrush, GdipBrushDeleter>;
using GdipFontFamilyPtr = std::unique_ptr<Gdiplus::GpFontFamily, GdipFontFamilyDeleter>;
using GdipFontPtr = std::unique_ptr<Gdiplus::GpFont, GdipFontDeleter>;
using GdipStringFormatPtr = std::unique_ptr<Gdiplus::GpStringFormat, GdipStringFormatDeleter>;
using StreamPtr = std::unique_ptr<IStream, ComReleaser>;

// A read-only memory stream holding a copy of the bytes; null when the system
// cannot make one.
StreamPtr memoryStream(std::span<const uint8_t> bytes);

// A picture decoded from memory. GDI+ may read the stream until the bitmap is
// disposed, so the two live together (the bitmap goes first).
struct DecodedBitmap {
  StreamPtr stream;
  GdipBitmapPtr bitmap;  // null when GDI+ cannot decode the bytes
  Gdiplus::GpBitmap* get() const { return bitmap.get(); }
  explicit operator bool() const { return bitmap != nullptr; }
};
DecodedBitmap decodeBitmap(std::span<const uint8_t> bytes);

// A new bitmap of the given size and GDI+ pixel format, cleared to `argb`;
// null when GDI+ refuses (size 0, out of memory).
GdipBitmapPtr blankBitmap(int width, int height, Gdiplus::PixelFormat format, Gdiplus::ARGB argb);

}  // namespace quillmar
