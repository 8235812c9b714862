// Picture headers from arbitrary bytes: the EXIF orientation is always one of
// the eight values and a size, when found, has no zero side. The sanitizers
// catch any read outside the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A heap copy of exactly `size` bytes, so that a read past the end is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const int orientation = quillmar::exifOrientation(bytes);
  if (orientation < 1 || orientation > 8) std::abort();
  if (const auto found = quillmar::headerPixelSize(bytes)) {
    if (found->width == 0 || found->height == 0) std::abort();
  }
  return 0;
}
