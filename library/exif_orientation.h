// What a JPEG's header says about its pixels, read without decoding: the EXIF
// orientation phones use instead of turning the pixels, and the frame size.
// Bounded readers for bytes from outside: every offset is checked against the
// input, and the segment walk only moves forward.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quillmar {

// The orientation tag (0x0112) of IFD0 in the first EXIF APP1 segment: 1..8 as
// in the TIFF convention (1 upright, 6 turned a quarter clockwise to view,
// ...). 1 for anything else: no JPEG, no EXIF, a value out of range, a
// truncated or malformed block.
int exifOrientation(std::span<const std::uint8_t> jpeg);

// Orientations 5..8 swap width and height when applied.
bool orientationSwapsSides(int orientation);

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Whether the bytes start as a PNG file does.
bool hasPngSignature(std::span<const std::uint8_t> picture);

// The size stored in the file, before any orientation: a JPEG's first frame
// header (SOFn) or a PNG's IHDR. Nothing for other formats or broken headers.
std::optional<PixelSize> headerPixelSize(std::span<const std::uint8_t> picture);

}  // namespace quillmar
