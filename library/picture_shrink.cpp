/*
 * Decides whether a picture is large enough to be offered a smaller size, works that size out, and
 * words the question for one picture or for a whole import.
 */
#include "library/picture_shrink.h"

#include <algorithm>

namespace quillmar {

std::optional<PixelSize> shrinkOffer(PixelSize size) {
  const std::uint64_t longSide = std::max(size.width, size.height);
  const std::uint64_t shortSide = std::min(size.width, size.height);
  if (shortSide == 0 || longSide <= kShrinkOfferedAbove) return std::nullopt;
  if (longSide * shortSide > kMaxShrinkSourcePixels) return std::nullopt;
  // Adding half the divisor rounds to the nearest pixel: 4000×3000 gives (3000 * 2048 + 2000) /
  // 4000 = 1536, while 10000×2 would give 0 and is raised to 1.
  const auto scaled = static_cast<std::uint32_t>(
      std::max<std::uint64_t>(1, (shortSide * kShrunkLongSide + longSide / 2) / longSide));
  return size.width >= size.height ? PixelSize{kShrunkLongSide, scaled}
                                   : PixelSize{scaled, kShrunkLongSide};
}

std::string shrinkQuestionText(PixelSize size) {
  return "Ảnh " + std::to_string(size.width) + "×" + std::to_string(size.height) +
         " khá lớn. Thu nhỏ còn cạnh dài 2048 px để dán nhanh và thư viện nhẹ hơn?";
}

std::string importShrinkQuestionText(std::size_t count) {
  return std::to_string(count) +
         " ảnh khá lớn (cạnh dài trên 2560 px). Thu nhỏ còn cạnh dài 2048 px để dán nhanh và "
         "thư viện nhẹ hơn?";
}

}  // namespace quillmar
