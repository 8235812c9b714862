// Pictures through GDI+: memory streams, decoding and blank bitmaps. GDI+ must
// have been started (GdiplusSession) by the caller.
#pragma once

#include <cstdint>
#include <span>

#include "base/owners_win.h"

namespace quillmar {

using StreamPtr = ComPtr<IStream>;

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
