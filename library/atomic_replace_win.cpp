#include <windows.h>

#include <utility>

#include "library/atomic_replace.h"

namespace quillmar {
namespace {

// MOVEFILE_WRITE_THROUGH covers the move, not the file's data: without this a
// power loss right after the move can leave a file of zeros under the new name.
bool flushData(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle) != 0;
  return CloseHandle(handle) != 0 && flushed;
}

bool moveOnto(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

ReplaceSteps steps = {flushData, moveOnto};

}  // namespace

ReplaceSteps systemReplaceSteps() { return {flushData, moveOnto}; }

ReplaceSteps setReplaceStepsForTesting(ReplaceSteps replacement) {
  return std::exchange(steps, replacement);
}

bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  return steps.flushData(from) && steps.moveOnto(from, to);
}

}  // namespace quillmar
