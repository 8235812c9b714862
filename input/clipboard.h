// Clipboard writers for pastes and copy actions. The main window (if set)
// owns the clipboard afterwards. Hook thread and UI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillmar {

// Puts the text on the clipboard as CF_UNICODETEXT; false when the clipboard
// is busy or memory is short.
bool clipboardSetText(std::wstring_view text);

// A picture in the clipboard's forms, made once before the paste reaches the
// hook thread: decoding a large picture there would hold up every key.
struct ClipboardPicture {
  std::vector<uint8_t> dib;  // packed CF_DIB; empty when the picture cannot be pasted
  std::vector<uint8_t> png;  // the file unchanged, for the registered format "PNG"
  bool empty() const { return png.empty(); }
};

// Decodes the PNG with GDI+ (which must be running) into a packed CF_DIB: 32
// bpp, rows bottom-up, transparent areas on opaque white. `dib` stays empty
// when the picture does not decode or has more than 16,000,000 pixels.
ClipboardPicture prepareClipboardPicture(std::span<const uint8_t> png);

// Puts the ready forms on the clipboard: CF_DIB and, best effort, "PNG". No
// decoding. False when there is no CF_DIB form or the clipboard or memory
// refuses; true when CF_DIB was set.
bool clipboardSetPicture(const ClipboardPicture& picture);

// prepareClipboardPicture then clipboardSetPicture, for the UI thread's copies.
bool clipboardSetPicture(std::span<const uint8_t> png);

}  // namespace quillmar
