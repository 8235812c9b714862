/*
 * Compares the device and inode numbers that stat reports; stat follows symbolic links, so a link
 * matches its target.
 */
#include <sys/stat.h>

#include "library/backup.h"

namespace quillmar {

bool sameFileSystemObject(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace quillmar
