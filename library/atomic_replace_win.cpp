#include "library/atomic_replace.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/owners_win.h"

namespace quillmar {
namespace {

// MOVEFILE_WRITE_THROUGH covers the move, not the file's data: without this a
// power loss right after the move can leave a file of zeros under the new name.
bool flushData(FileHandle handle, const std::filesystem::path&) {
  return FlushFileBuffers(handle) != 0;
}

bool moveOnto(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

ReplaceSteps steps = {flushData, moveOnto};

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

ReplaceSteps systemReplaceSteps() { return {flushData, moveOnto}; }

ReplaceSteps setReplaceStepsForTesting(ReplaceSteps replacement) {
  return std::exchange(steps, replacement);
}

bool writeFileDurably(const std::filesystem::path& file, std::string_view bytes) {
  return writeFileDurablyFrom(file, [bytes](const ByteSink& sink) { return sink(bytes); });
}

bool writeFileDurablyFrom(const std::filesystem::path& file,
                          const std::function<bool(const ByteSink& sink)>& produce) {
  // Readers (indexers, scanners) may look while it is written; nobody else writes.
  ScopedHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return false;
  bool produced = false;
  try {
    produced = produce([&handle](std::string_view piece) { return writeAll(handle.get(), piece); });
  } catch (...) {
    handle.close();
    DeleteFileW(file.c_str());
    throw;
  }
  // The data reaches the disk before the file can be moved anywhere.
  const bool written = produced && steps.flushData(handle.get(), file);
  const bool closed = handle.close();
  if (written && closed) return true;
  DeleteFileW(file.c_str());  // a full disk must not keep the space
  return false;
}

bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  return steps.moveOnto(from, to);
}

}  // namespace quillmar
