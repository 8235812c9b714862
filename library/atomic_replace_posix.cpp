/*
 * Saves in two stages: the bytes are written and flushed under one name, then that file is renamed
 * over the target and its folder synced. Both writers share one path, through writeAll and the
 * flush step, and a failure there removes the file. The flush and the rename go through the
 * replaceable steps, while the folder sync is called directly.
 */
#include "library/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace quillmar {

namespace {

bool syncPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  // Kept before the close, so the descriptor is released whether or not the sync worked.
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool flushData(FileHandle fd, const std::filesystem::path&) { return ::fsync(fd) == 0; }

bool moveOnto(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

ReplaceSteps steps = {flushData, moveOnto};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal arrived before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: if 6 of 10 bytes go out, the next round sends the remaining 4.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ReplaceSteps systemReplaceSteps() { return {flushData, moveOnto}; }

ReplaceSteps setReplaceStepsForTesting(ReplaceSteps replacement) {
  return std::exchange(steps, replacement);
}

bool writeFileDurably(const std::filesystem::path& file, std::string_view bytes) {
  // Empty bytes still succeed and leave an empty file, since writeAll then has nothing to write.
  return writeFileDurablyFrom(file, [bytes](const ByteSink& sink) { return sink(bytes); });
}

bool writeFileDurablyFrom(const std::filesystem::path& file,
                          const std::function<bool(const ByteSink& sink)>& produce) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool produced = false;
  try {
    produced = produce([fd](std::string_view piece) { return writeAll(fd, piece); });
  } catch (...) {
    ::close(fd);
    std::remove(file.c_str());
    throw;
  }
  // The data reaches the disk before the file can be moved anywhere.
  const bool written = produced && steps.flushData(fd, file);
  const bool closed = ::close(fd) == 0;  // a failed close can lose data
  if (written && closed) return true;
  std::remove(file.c_str());  // a full disk must not keep the space
  return false;
}

bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!steps.moveOnto(from, to)) return false;
  std::filesystem::path folder = to.parent_path();
  // A bare name such as "library.json" has no parent path, and opening an empty path fails.
  if (folder.empty()) folder = ".";
  syncPath(folder,
           O_RDONLY | O_DIRECTORY);  // the rename is done; a failed sync is not a failed save
  return true;
}

}  // namespace quillmar
