#include <gtest/gtest.h>

#include "library/picture_shrink.h"

namespace quillmar {
namespace {

TEST(ShrinkOffer, AskedOnlyAboveTheLongSideAndWithinTheDecodeBound) {
  struct Row {
    PixelSize size;
    std::optional<PixelSize> offer;
  };
  const Row rows[] = {
      {{2560, 2560}, std::nullopt},  // at the threshold: kept as it is
      {{2560, 1920}, std::nullopt},
      {{1920, 2560}, std::nullopt},
      {{2561, 1}, PixelSize{2048, 1}},  // short side never rounds to 0
      {{2561, 2561}, PixelSize{2048, 2048}},
      {{4000, 3000}, PixelSize{2048, 1536}},  // 12 MP phone photo, landscape
      {{3000, 4000}, PixelSize{1536, 2048}},  // the same, upright portrait
      {{4032, 3024}, PixelSize{2048, 1536}},
      {{5000, 3300}, PixelSize{2048, 1352}},  // 1351.68 rounds up
      {{8000, 6000}, PixelSize{2048, 1536}},  // 48 MP: above 16 MP, still offered
      {{8000, 8000}, PixelSize{2048, 2048}},  // exactly the decode bound
      {{8001, 8000}, std::nullopt},           // refused whatever the answer
      {{100000, 1}, PixelSize{2048, 1}},
      {{0, 4000}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.size.width) + "x" + std::to_string(row.size.height));
    EXPECT_EQ(shrinkOffer(row.size), row.offer);
  }
}

TEST(ShrinkOffer, QuestionTexts) {
  EXPECT_EQ(shrinkQuestionText({3024, 4032}),
            "Ảnh 3024×4032 khá lớn. Thu nhỏ còn cạnh dài 2048 px để dán nhanh và thư viện nhẹ "
            "hơn?");
  EXPECT_EQ(importShrinkQuestionText(20),
            "20 ảnh khá lớn (cạnh dài trên 2560 px). Thu nhỏ còn cạnh dài 2048 px để dán nhanh và "
            "thư viện nhẹ hơn?");
}

}  // namespace
}  // namespace quillmar
