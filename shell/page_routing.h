// Which page a command belongs to: the frame's routing as plain data, so
// that a test can check it without a window.
#pragma once

#include <span>
#include <vector>

namespace quillmar {

// The index of the first list holding `id`, or -1.
int pageOfCommand(std::span<const std::span<const int>> commandsByPage, int id);

// Ids listed by more than one page (or twice by one), each once.
std::vector<int> commandsListedTwice(std::span<const std::span<const int>> commandsByPage);

}  // namespace quillmar
