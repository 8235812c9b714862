// Durable, atomic replacement of one file by another in the same folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace quillmar {

#ifdef _WIN32
using FileHandle = void*;  // HANDLE
#else
using FileHandle = int;  // file descriptor
#endif

// Writes `bytes` to `file` (created, or emptied first) and flushes them to the
// disk through the handle that wrote them, then closes it. Reopening the file
// just to flush it fails while a scanner or indexer holds it without write
// sharing. False on any failure; the file is then removed if this call created
// or emptied it.
bool writeFileDurably(const std::filesystem::path& file, std::string_view bytes);

// The same for bytes made piece by piece: `produce` hands each piece to the
// sink it gets and returns false (or the sink does) to give up. A failure or
// an exception out of `produce` removes the file; the exception goes on.
using ByteSink = std::function<bool(std::string_view piece)>;
bool writeFileDurablyFrom(const std::filesystem::path& file,
                          const std::function<bool(const ByteSink& sink)>& produce);

// Moves `from`, written by writeFileDurably, onto `to`, replacing `to` if it
// exists, so that a reader sees either the old or the new file, never a mix.
// The move reaches the disk before the call returns. False on failure, and
// `to` is then left as it was.
bool replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// The two system steps of a durable save: flush the written data through the
// writing handle (`file` names it, for records), then move the file by name.
// Tests swap them to watch the order or to make a step fail; returns the
// previous pair.
struct ReplaceSteps {
  bool (*flushData)(FileHandle handle, const std::filesystem::path& file);
  bool (*moveOnto)(const std::filesystem::path& from, const std::filesystem::path& to);
};
ReplaceSteps setReplaceStepsForTesting(ReplaceSteps steps);
ReplaceSteps systemReplaceSteps();

}  // namespace quillmar
