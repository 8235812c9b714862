#include "library/exif_orientation.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace quillmar {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t big16(Bytes b, std::size_t at) { return std::uint32_t{b[at]} << 8 | b[at + 1]; }

std::uint32_t big32(Bytes b, std::size_t at) { return big16(b, at) << 16 | big16(b, at + 2); }

struct Segment {
  std::uint8_t marker = 0;
  Bytes body;  // after the length field
};

// Calls `visit` for each marker segment before the image data (SOS) or the
// end; stops early when it returns true. Each step moves forward by at least
// the marker and its length field, so any input ends the walk.
template <typename Visit>
void walkJpegSegments(Bytes jpeg, Visit&& visit) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return;
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      at += 2;
      continue;
    }
    const std::size_t length = big16(jpeg, at + 2);
    if (length < 2 || at + 2 + length > jpeg.size()) return;
    if (visit(Segment{marker, jpeg.subspan(at + 4, length - 2)})) return;
    at += 2 + length;
  }
}

int orientationInTiff(Bytes tiff) {
  if (tiff.size() < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto u16 = [&](std::size_t at) {
    return little ? std::uint32_t{tiff[at]} | std::uint32_t{tiff[at + 1]} << 8 : big16(tiff, at);
  };
  auto u32 = [&](std::size_t at) { return little ? u16(at) | u16(at + 2) << 16 : big32(tiff, at); };
  if (u16(2) != 42) return 1;
  const std::size_t ifd = u32(4);
  if (ifd < 8 || ifd > tiff.size() - 2) return 1;
  const std::size_t count = u16(ifd);
  // Only IFD0 is read, so a next-IFD offset pointing back cannot loop.
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    if (entry + 12 > tiff.size()) return 1;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;  // one SHORT
    const std::uint32_t value = u16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> jpeg) {
  int orientation = 1;
  walkJpegSegments(jpeg, [&](const Segment& s) {
    constexpr std::string_view exifHeader("Exif\0\0", 6);
    if (s.marker != 0xE1 || s.body.size() < exifHeader.size() ||
        std::string_view(reinterpret_cast<const char*>(s.body.data()), exifHeader.size()) !=
            exifHeader)
      return false;  // XMP and other APP1 blocks share the marker
    orientation = orientationInTiff(s.body.subspan(exifHeader.size()));
    return true;
  });
  return orientation;
}

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

bool hasPngSignature(std::span<const std::uint8_t> picture) {
  constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return picture.size() >= std::size(pngSignature) &&
         std::equal(std::begin(pngSignature), std::end(pngSignature), picture.begin());
}

std::optional<PixelSize> headerPixelSize(std::span<const std::uint8_t> picture) {
  if (picture.size() >= 24 && hasPngSignature(picture)) {
    if (std::string_view(reinterpret_cast<const char*>(picture.data() + 12), 4) != "IHDR")
      return std::nullopt;
    const PixelSize size{big32(picture, 16), big32(picture, 20)};
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
  }
  std::optional<PixelSize> size;
  walkJpegSegments(picture, [&](const Segment& s) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    const bool frame = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 &&
                       s.marker != 0xC8 && s.marker != 0xCC;
    if (!frame) return false;
    if (s.body.size() >= 5) {
      const PixelSize found{big16(s.body, 3), big16(s.body, 1)};
      if (found.width != 0 && found.height != 0) size = found;
    }
    return true;
  });
  return size;
}

}  // namespace quillmar
