// Durable, atomic replacement of one file by another in the same folder.
#pragma once

#include <filesystem>

namespace quillmar {

// Moves `from` onto `to`, replacing `to` if it exists, so that a reader sees
// either the old or the new file, never a mix. The data of `from` reaches the
// disk before the move, and the move before the call returns. False on
// failure, and `to` is then left as it was.
bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// The two system steps of replaceFileAtomically: flush a file's data to the
// disk, then move it by name. Tests swap them to watch the order or to make a
// step fail; returns the previous pair.
struct ReplaceSteps {
  bool (*flushData)(const std::filesystem::path& file);
  bool (*moveOnto)(const std::filesystem::path& from, const std::filesystem::path& to);
};
ReplaceSteps setReplaceStepsForTesting(ReplaceSteps steps);
ReplaceSteps systemReplaceSteps();

}  // namespace quillmar
