// The text tool page's clipboard shortcut, run on the UI thread when the hook
// thread reports the hotkey.
#pragma once

namespace quillmar {

// Converts the clipboard's text in place from the page's last source choice
// and says what happened in the status line.
void convertClipboardText();

}  // namespace quillmar
