// The QR account page in the main window: edits, previews and saves the one
// bank account that every QR template pastes. UI thread only.
#pragma once

#include "library/template_model.h"
#include "qr/memos.h"

namespace quillmar {

// A page switch to this page: picture or placeholder, loadQrPage, status line.
void showQrPage();
// The saved account into the controls, with its memo mode.
void loadQrPage();
QrProfile readQrPage();
// Hint text, memo field, the mode buttons redrawn.
void setMemoMode(MemoMode mode);
MemoMode memoMode();
// A sample QR of the page as it stands into the picture control.
void previewQrPage();
// Validates and saves; errors in an error box. True when saved.
bool saveQrPage();
// True when the page may be left (after the unsaved question if needed).
bool qrPageLeaveCheck();
// The comparison of that check, without asking.
bool qrPageHasUnsavedEdits();
// Deletes the preview bitmap (exit).
void releaseQrPreview();
// The list of order codes sent ("Mã đơn đã gửi"), modal over the main window.
void openOrderList();

}  // namespace quillmar
