// The picker's use counts on this machine (library/usage_counts.h), read and
// written in the data folder. UI thread only.
#pragma once

#include <string_view>

#include "library/usage_counts.h"

namespace quillmar {

// The counts, or none while counting is off or the file cannot be read (the
// picker then keeps library order).
UsageCounts usageForPicker();

// A template was pasted. Nothing while counting is off; a file that cannot be
// read or written is said on the status line, the paste is not held up.
void recordTemplateUse(std::string_view id);

// Empties the file. False when it could not be written.
bool clearTemplateUsage();

}  // namespace quillmar
