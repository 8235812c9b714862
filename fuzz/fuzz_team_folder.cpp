// The team folder's change-file reader and the merge of what it accepts:
// any bytes under a valid name must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "team/team_merge.h"
#include "team/team_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const quillmar::team::ChangeFileName name{std::string(32, 'a'), 1};
  if (auto file = quillmar::team::parseChangeFile(bytes, name, 10'000)) {
    const auto merged = quillmar::team::mergeOps(file->ops);
    (void)merged;
    (void)quillmar::team::writeChangeFile(*file);
  }
  quillmar::team::parseChangeFileName(bytes.substr(0, 128));
  quillmar::team::parseStamp(bytes.substr(0, 80));
  return 0;
}
