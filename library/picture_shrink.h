// Large photos can be shrunk before they become PNG: the user is asked once
// per attach (or once per import) and a "no" keeps the picture as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "library/exif_orientation.h"

namespace quillmar {

// Pictures whose long side is above this are offered the shrink.
inline constexpr std::uint32_t kShrinkOfferedAbove = 2560;
// The long side after shrinking: what chat programs keep anyway.
inline constexpr std::uint32_t kShrunkLongSide = 2048;
// Decoded pixels accepted when shrinking (a 48-megapixel phone photo fits);
// without shrinking the 16-megapixel limit stays.
inline constexpr std::uint64_t kMaxShrinkSourcePixels = 64'000'000;

// The size offered for an upright picture of `size`: the long side becomes
// kShrunkLongSide, the short side is scaled and rounded (at least 1). Nothing
// when the long side is at most kShrinkOfferedAbove, or the picture is too
// large to decode even when shrunk (then it is refused either way).
std::optional<PixelSize> shrinkOffer(PixelSize size);

// The question for one picture of `size` (after orientation), UTF-8.
std::string shrinkQuestionText(PixelSize size);

// The question of an import holding `count` such pictures, UTF-8.
std::string importShrinkQuestionText(std::size_t count);

}  // namespace quillmar
