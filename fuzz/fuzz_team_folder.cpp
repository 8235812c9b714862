// The team folder's change-file reader and the merge of what it accepts:
// any bytes under a valid name must neither crash nor hang, and the file read
// as a stream must give what the same bytes in memory give.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "team/team_merge.h"
#include "team/team_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmar::team;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ChangeFileName name{std::string(32, 'a'), 1};
  const auto file = parseChangeFile(bytes, name, 10'000);
  std::istringstream in{std::string(bytes)};
  MergeFold fold;
  std::size_t streamed = 0, read = 0;
  const auto head = readChangeFile(
      in, name, 10'000, size,
      [&](Op&& op) {
        ++streamed;
        stageOp(fold, op);
      },
      read);
  if (head.has_value() != file.has_value()) __builtin_trap();
  if (file) {
    if (streamed != file->ops.size() || read != size) __builtin_trap();
    commitStaged(fold);
    const auto folded = finishMerge(std::move(fold));
    const auto merged = mergeOps(file->ops, true);
    if (folded.templates.size() != merged.templates.size() || folded.copies != merged.copies)
      __builtin_trap();
    (void)writeChangeFile(*file);
  }
  parseChangeFileName(bytes.substr(0, 128));
  parseStamp(bytes.substr(0, 80));
  return 0;
}
