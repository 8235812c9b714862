// Which page a command goes to.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "shell/page_routing.h"

namespace quillmar {
namespace {

TEST(PageRouting, EachIdGoesToThePageThatListsIt) {
  constexpr int templates[] = {200, 204, 411};
  constexpr int qr[] = {420, 421};
  constexpr int none[] = {0};
  // A page's position in this array is the number pageOfCommand returns. The third page lists
  // nothing, so an empty span has to be accepted.
  const std::array<std::span<const int>, 3> pages{templates, qr, std::span<const int>()};
  struct Row {
    int id;
    int page;
  };
  for (const Row& row : {Row{200, 0}, Row{411, 0}, Row{421, 1}, Row{100, -1}, Row{0, -1}}) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(pageOfCommand(pages, row.id), row.page);
  }
  EXPECT_TRUE(commandsListedTwice(pages).empty());

  // Id 0 now sits on the third page alone, so there is still no duplicate.
  const std::array<std::span<const int>, 3> clashing{templates, qr, none};
  EXPECT_TRUE(commandsListedTwice(clashing).empty());
  // 421 is on page 1 and twice here, 204 on pages 0 and 2; the result names each once.
  constexpr int again[] = {421, 204, 421};
  const std::array<std::span<const int>, 3> twice{templates, qr, again};
  EXPECT_EQ(commandsListedTwice(twice), (std::vector<int>{204, 421}));
  EXPECT_EQ(pageOfCommand(twice, 421), 1);  // the first page that lists it
}

}  // namespace
}  // namespace quillmar
