// Templates reach the user's document through the clipboard and a synthesized
// Ctrl+V: the hook thread records where the caret was, the UI thread prepares
// the content, and the hook thread pastes once the user is back in that control.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "input/clipboard.h"
#include "input/focus_context.h"
#include "library/template_model.h"

namespace quillmar {

// Owned by one thread at a time: the poster until a post succeeds, then the receiver.
struct PasteRequest {
  Snippet snippet;  // coming back from the UI thread, text holds the final text
  HWND targetWindow = nullptr;
  HWND targetFocus = nullptr;
  uint64_t eraseCount = 0;   // typed trigger characters (";" included) to delete first
  ClipboardPicture picture;  // prepared by the UI thread; the hook thread only copies it
};

// Space after a trigger code (hook thread): true when a paste was requested.
bool expandTrigger(std::u16string_view code);

// Posts msgExpandTemplate for a copy of the template, aimed at the current focus.
void requestPaste(const Snippet& snippet, uint64_t eraseCount);

// Ctrl+Alt+1..9 (hook thread): the template on that slot, if the focus accepts typing.
void pasteHotkeySlot(int32_t slot);

// msgPasteRequest arrived on the hook thread (null: not one of ours, ignored).
void handlePasteRequest(std::unique_ptr<PasteRequest> request);

// One step of the pending paste, on the hook thread's 20 ms timer.
void pendingPasteStep();

void cancelPendingPaste();
bool pastePending();

}  // namespace quillmar
