// Backup import: merging an incoming library into the current one.
#pragma once

#include "library/template_model.h"

namespace quillmar {

// Current records unchanged, then each incoming record whose id (ignoring
// letter case) is new, with its trigger renamed base_2, base_3, ... when taken
// (ignoring letter case) and its hotkey slot cleared when taken. The QR account
// stays the current one. Raises "Qua 5000 mau" when the result is too long.
LibraryDocument mergeDocuments(const LibraryDocument& current, const LibraryDocument& incoming);

}  // namespace quillmar
