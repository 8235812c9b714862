// PNG encoding of GDI+ bitmaps, for the picture codec and the QR renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "library/gdiplus_win.h"

namespace quillmar {

// The bitmap as a PNG file of 1 to 24,999,999 bytes. Raises "Khong co PNG
// encoder", "Khong du bo nho" or "Khong tao duoc anh PNG".
std::vector<uint8_t> encodePng(Gdiplus::GpBitmap* bitmap);

}  // namespace quillmar
