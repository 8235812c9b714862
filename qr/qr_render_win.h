// The display half of QR pictures, for the QR account page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace quillmar {

// Shows the PNG scaled to a square of 166 pixels at 96 DPI (`dpi` given) in a
// picture control (SS_BITMAP), nearest-neighbour so that module edges stay
// sharp. The control's previous bitmap is deleted; the one shown stays with
// the control until releaseQrPreview. Raises "Khong doc duoc anh".
void showQrPreview(std::span<const uint8_t> png, HWND pictureControl, int dpi);

// Deletes the bitmap shown in the control (program exit).
void releaseQrPreview(HWND pictureControl);

}  // namespace quillmar
