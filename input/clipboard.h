// Clipboard writers for pastes and copy actions. The main window (if set)
// owns the clipboard afterwards. Hook thread and UI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillmar {

// Puts the text on the clipboard as CF_UNICODETEXT; false when the clipboard
// is busy or memory is short.
bool clipboardSetText(std::wstring_view text);

// Puts a picture file (PNG) on the clipboard: as CF_DIB (32 bpp, rows bottom-up,
// transparent areas on opaque white) and, best effort, the bytes unchanged under
// the registered format "PNG". False when the picture does not decode, has more
// than 16,000,000 pixels, or the clipboard or memory refuses; true when CF_DIB
// was set. GDI+ must be running.
bool clipboardSetPicture(std::span<const uint8_t> png);

}  // namespace quillmar
