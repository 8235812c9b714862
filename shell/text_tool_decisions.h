// What the text tool's clipboard shortcut does with what the clipboard holds,
// free of the clipboard itself.
#pragma once

#include <string>
#include <string_view>

#include "engine/text_conversion.h"

namespace quillmar {

enum class ClipboardContent {
  busy,         // another program holds it open
  privateText,  // marked ExcludeClipboardContentFromMonitorProcessing: not ours to read
  noText,
  text,
};

struct ClipboardConversion {
  bool write = false;     // put `text` back in place of what was read
  std::u16string text;    // the converted text when `write`
  std::u16string status;  // for the status line
};

// `text` is the clipboard's text when `content` is text; `choice` the text
// tool's last source choice. Unchanged text is not written again.
ClipboardConversion decideClipboardConversion(ClipboardContent content, std::u16string_view text,
                                              SourceEncoding choice);

}  // namespace quillmar
