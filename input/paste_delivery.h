// Templates reach the user's document through the clipboard and a synthesized
// Ctrl+V: the hook thread records where the caret was, the UI thread prepares
// the content, and the hook thread pastes once the user is back in that control.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/clipboard.h"
#include "input/clipboard_restore.h"
#include "input/focus_context.h"
#include "input/paste_core.h"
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

// What a paste carries, beside its progress in the platform-free core: they
// only ever move, so the saved text stays one buffer, wiped when it goes.
struct PastePayload {
  std::wstring text;
  ClipboardPicture picture;
  // The clipboard's text before the paste, to put back after it (restore option).
  SavedText saved;
};

// Part of the hook thread's state record. The clipboard itself is touched
// only by the clipboard thread (clipboard_worker.h).
struct PasteState {
  PasteCore core;
  PastePayload pending;
  SavedText restoreText;  // the text core.restore puts back
};

// Space after a trigger code (hook thread): true when a paste was requested.
bool expandTrigger(std::u16string_view code);

// Posts msgExpandTemplate for the template, aimed at the current focus. It is
// moved into the request: a large picture's Base64 is not copied again.
void requestPaste(Snippet snippet, uint64_t eraseCount);

// Ctrl+Alt+1..9 (hook thread): the template on that slot, if the focus accepts typing.
void pasteHotkeySlot(int32_t slot);

// msgPasteRequest arrived on the hook thread (null: not one of ours, ignored).
// `now` is the focus at that moment; the paste waits when it is the target's.
void startPaste(PasteState& state, std::unique_ptr<PasteRequest> request, const FocusRecord& now);

// One step of the pending paste, on the hook thread's 20 ms timer.
// `keysHeld`: the user holds Shift, Ctrl, Alt or Windows.
void pasteStep(PasteState& state, bool keysHeld);

// A key, a click, a focus change or another program's input: the paste ends
// here; what it put on the clipboard makes way for the saved text.
void cancelPaste(PasteState& state);

}  // namespace quillmar
