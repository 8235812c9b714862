// The dark title bar's attribute number for the running Windows build.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "ui/title_bar.h"

namespace quillmar {
namespace {

TEST(TitleBar, DarkModeAttributeByBuild) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {17763, 19},                            // 1809, the first build with the attribute
      {18362, 19},                            // 1903
      {18984, 19}, {18985, 20}, {19045, 20},  // 22H2
      {22000, 20},                            // Windows 11
      {26100, 20}};
  for (auto [build, attribute] : cases)
    EXPECT_EQ(immersiveDarkModeAttribute(build), attribute) << build;
}

}  // namespace
}  // namespace quillmar
