// Fill-in before a paste: asks for each placeholder, shows the filled text,
// attaches a fresh transfer QR or the template's picture, and hands the paste
// back to the hook thread. UI thread only.
#pragma once

#include <string_view>

#include "input/paste_delivery.h"

namespace quillmar {

// Takes ownership: the request is either posted to the hook thread or freed
// (at once, without a word, while modalUiOpen).
void preparePaste(PasteRequest* request);

// The editor's trial fill of `text` (no paste); "Sao chép" copies the result.
// A QR template's amount and order code are asked as at a paste.
void previewTemplate(std::u16string_view text, bool qrTemplate);

}  // namespace quillmar
