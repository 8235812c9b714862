// The older version's templates as its settings.ini held them: sections
// "Reply1" ... "Reply20", keys "Title" and "Trigger". Read once, for the
// migration into library.json; never written.
#pragma once

#include <filesystem>
#include <string>

namespace quillmar {

inline constexpr int kLegacyReplyCount = 20;

struct LegacyReply {
  std::u16string title;    // empty when absent
  std::u16string trigger;  // as stored: no ";" is added
};

// Section "Reply" + n (n in 1...kLegacyReplyCount, decimal) of `settingsFile`;
// values up to 1023 UTF-16 units, as the profile functions read them.
LegacyReply readLegacyReply(const std::filesystem::path& settingsFile, int n);

}  // namespace quillmar
