#include <windows.h>

#include "library/atomic_replace.h"

namespace quillmar {

bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace quillmar
