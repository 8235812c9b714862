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

// A paste on its way into the target, and the clipboard text to put back
// after the last one. Part of the hook thread's state record. The clipboard
// itself is touched only by the clipboard thread (clipboard_worker.h).
struct PendingPaste {
  bool active = false;
  uint64_t id = 0;
  // The focus was elsewhere when the content came back: it is only left on
  // the clipboard, with a notice.
  bool clipboardOnly = false;
  FocusRecord target;
  std::wstring text;
  uint64_t eraseCount = 0;
  uint64_t created = 0;
  ClipboardPicture picture;
  bool textDone = false;
  uint64_t notBefore = 0;
  bool written = false;  // a part of this paste went on the clipboard
  // The current part is on the clipboard; its Ctrl+V goes on a later tick.
  bool partOnClipboard = false;
  DWORD clipboardSequence = 0;  // GetClipboardSequenceNumber after the write
  int freeTicks = 0;            // checks in a row that found the clipboard free since
  uint64_t keysSentAt = 0;      // the last Ctrl+V of this paste
  // The clipboard's text before the paste, to put back after it (restore option).
  SavedText saved;
};

struct PasteState {
  PendingPaste pending;
  uint64_t lastId = 0;
  ClipboardRestore restore;  // when the saved text goes back
  SavedText restoreText;
  uint64_t restorePaste = 0;  // the paste whose write it waits to replace
  HWND restoreTarget = nullptr;
};

// Space after a trigger code (hook thread): true when a paste was requested.
bool expandTrigger(std::u16string_view code);

// Posts msgExpandTemplate for a copy of the template, aimed at the current focus.
void requestPaste(const Snippet& snippet, uint64_t eraseCount);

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
