#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "library/atomic_replace.h"

namespace quillmar {

namespace {

bool syncPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool flushData(const std::filesystem::path& file) { return syncPath(file, O_RDONLY); }

bool moveOnto(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

ReplaceSteps steps = {flushData, moveOnto};

}  // namespace

ReplaceSteps systemReplaceSteps() { return {flushData, moveOnto}; }

ReplaceSteps setReplaceStepsForTesting(ReplaceSteps replacement) {
  return std::exchange(steps, replacement);
}

bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The data first, then the name: after a crash the target is old or new, whole.
  if (!steps.flushData(from) || !steps.moveOnto(from, to)) return false;
  std::filesystem::path folder = to.parent_path();
  if (folder.empty()) folder = ".";
  syncPath(folder,
           O_RDONLY | O_DIRECTORY);  // the rename is done; a failed sync is not a failed save
  return true;
}

}  // namespace quillmar
