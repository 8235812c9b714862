// The main window's table of pages: every command id has one owner.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "shell/page.h"
#include "shell/page_routing.h"

namespace quillmar {
namespace {

TEST(PageTable, EveryCommandBelongsToOnePageAndNoneToTheFrame) {
  std::array<std::span<const int>, kPageCount> commands;
  for (int i = 0; i < kPageCount; ++i) {
    SCOPED_TRACE(i);
    const Page& page = pageAt(i);
    commands[static_cast<std::size_t>(i)] = page.commands;
    EXPECT_NE(page.title, nullptr);
    EXPECT_NE(page.build, nullptr);
    EXPECT_NE(page.onCommand, nullptr);
    EXPECT_FALSE(page.cards.empty());
    // A page that can hold unsaved edits asks before it is left, and says why a log-off waits.
    EXPECT_EQ(page.hasUnsavedEdits != nullptr, page.onLeave != nullptr);
    EXPECT_EQ(page.hasUnsavedEdits != nullptr, page.unsavedReason != nullptr);
  }
  EXPECT_TRUE(commandsListedTwice(commands).empty());
  // The frame's own ids: mode, theme and the sidebar.
  for (int frameId : {100, 410}) {
    SCOPED_TRACE(frameId);
    EXPECT_EQ(pageOfCommand(commands, frameId), -1);
  }
  for (int i = 0; i < kPageCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pageOfCommand(commands, pageAt(i).sidebar.id), -1);
  }
  // A few commands the GUI cases click, with the page that owns them.
  const std::pair<int, int> owners[] = {{204, 0}, {205, 0}, {411, 0}, {420, 1}, {424, 1}, {501, 2},
                                        {505, 2}, {511, 3}, {206, 3}, {524, 4}, {525, 4}, {530, 5},
                                        {207, 5}, {540, 6}, {541, 6}, {543, 6}};
  for (const auto& [id, page] : owners) {
    SCOPED_TRACE(id);
    EXPECT_EQ(pageOfCommand(commands, id), page);
  }
}

// The sidebar is drawn from the table: one button per page, top to bottom in
// table order, none on another, all inside the window's 664-pixel height.
TEST(PageTable, SidebarEntriesFollowTheTable) {
  const int sidebarIds[kPageCount] = {400, 401, 402, 403, 404, 304, 405};
  int previousBottom = 0;
  for (int i = 0; i < kPageCount; ++i) {
    SCOPED_TRACE(i);
    const SidebarEntry& entry = pageAt(i).sidebar;
    EXPECT_EQ(entry.id, sidebarIds[i]);
    EXPECT_NE(entry.text, nullptr);
    EXPECT_NE(entry.glyph, 0);
    EXPECT_GE(entry.y, previousBottom);
    EXPECT_GT(entry.height, 0);
    previousBottom = entry.y + entry.height;
  }
  EXPECT_LE(previousBottom, 664);
}

}  // namespace
}  // namespace quillmar
