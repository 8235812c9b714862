/*
 * Searches plain lists of command ids, one list per page, to find the page of a command and ids
 * that would clash.
 */
#include "shell/page_routing.h"

#include <algorithm>
#include <set>

namespace quillmar {

int pageOfCommand(std::span<const std::span<const int>> commandsByPage, int id) {
  for (std::size_t page = 0; page < commandsByPage.size(); ++page) {
    if (std::ranges::find(commandsByPage[page], id) != commandsByPage[page].end())
      return static_cast<int>(page);
  }
  return -1;
}

// An id listed twice would reach only the first page, as pageOfCommand stops there.
std::vector<int> commandsListedTwice(std::span<const std::span<const int>> commandsByPage) {
  std::set<int> seen;
  std::set<int> twice;
  for (std::span<const int> commands : commandsByPage)
    for (int id : commands)
      if (!seen.insert(id).second) twice.insert(id);
  return {twice.begin(), twice.end()};
}

}  // namespace quillmar
