// Durable, atomic replacement of one file by another in the same folder.
#pragma once

#include <filesystem>

namespace quillmar {

// Moves `from` onto `to`, replacing `to` if it exists, so that a reader sees
// either the old or the new file, never a mix; the move reaches the disk before
// the call returns. False on failure, and `to` is then left as it was.
bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillmar
