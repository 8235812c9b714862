#include "input/paste_delivery.h"

#include <memory>
#include <optional>
#include <string>

#include "input/app_rule_gate.h"
#include "input/clipboard.h"
#include "input/clipboard_restore.h"
#include "input/injection.h"
#include "input/key_processing.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr uint64_t kFirstPasteDelayMs = 250;
constexpr uint64_t kPictureDelayMs = 600;
constexpr uint64_t kGiveUpAfterMs = 2500;
constexpr int kFreeTicksBeforePaste = 2;

struct PendingPaste {
  bool active = false;
  FocusRecord target;
  std::wstring text;
  uint64_t eraseCount = 0;
  uint64_t created = 0;
  ClipboardPicture picture;
  bool textDone = false;
  uint64_t notBefore = 0;
  // The current part is on the clipboard; its Ctrl+V goes on a later tick.
  bool partOnClipboard = false;
  DWORD clipboardSequence = 0;  // GetClipboardSequenceNumber after the write
  int freeTicks = 0;            // ticks in a row that found the clipboard free since
  // The clipboard's text before the paste, to put back after it (restore option).
  std::optional<std::wstring> saved;
};
PendingPaste pending;  // hook thread only

// After a finished paste: the text that goes back, and when. Hook thread only.
ClipboardRestore restore;
std::wstring restoreText;

// Only the text is put back: a picture or an empty clipboard before the paste
// leaves the pasted content there, as without the option.
std::optional<std::wstring> textToSave() {
  if (!optionRestoreClipboard.load()) return std::nullopt;
  if (keepsWaitingText(restore, GetClipboardSequenceNumber())) return restoreText;
  return clipboardText();
}

// Waits while a paste is under way: its first write takes over the text.
void restoreStep(uint64_t now) {
  if (pending.active) return;
  switch (restoreAction(restore, now, GetClipboardSequenceNumber())) {
    case RestoreAction::wait:
      return;
    case RestoreAction::restore:
      if (!clipboardSetText(restoreText)) return;  // the target still reads: next tick
      break;
    case RestoreAction::drop:
      break;
  }
  restore = {};
  restoreText.clear();
}

std::wstring_view wide(std::u16string_view s) {
  return {reinterpret_cast<const wchar_t*>(s.data()), s.size()};
}

}  // namespace

bool expandTrigger(std::u16string_view code) {
  const std::optional<Snippet> found = findByTrigger(code);
  if (!found) return false;
  if (!templateAllowedIn(GetForegroundWindow(), *found)) return false;  // rules per application
  requestPaste(*found, code.size());
  return true;
}

void requestPaste(const Snippet& snippet, uint64_t eraseCount) {
  auto request = std::make_unique<PasteRequest>();
  request->snippet = snippet;
  const FocusRecord focus = captureFocus();
  request->targetWindow = focus.foreground;
  request->targetFocus = focus.focus;
  request->eraseCount = eraseCount;
  postPayload(mainWindow.load(), 0, msgExpandTemplate, request);
}

void pasteHotkeySlot(int32_t slot) {
  const std::optional<Snippet> found = findByHotkey(slot);
  if (!found) return;
  if (!acceptsComposition(captureFocus())) return;
  if (!templateAllowedIn(GetForegroundWindow(), *found)) return;  // rules per application
  requestPaste(*found, 0);
}

void handlePasteRequest(std::unique_ptr<PasteRequest> request) {
  if (!request) return;
  // Rules per application: the picker's choice is checked here, for its target.
  if (!templateAllowedIn(request->targetWindow, request->snippet)) return;
  resetTypingWord();
  const FocusRecord now = captureFocus();
  // The dialog moved the focus; coming back to the target must not reset the next word.
  storeLastKeyFocus(now);
  if (now.foreground == request->targetWindow && now.focus == request->targetFocus) {
    const uint64_t t = GetTickCount64();
    pending = PendingPaste{};
    pending.active = true;
    pending.target = {request->targetWindow, request->targetFocus};
    pending.text.assign(wide(request->snippet.text));
    pending.eraseCount = request->eraseCount;
    pending.created = t;
    pending.picture = std::move(request->picture);
    pending.notBefore = t + kFirstPasteDelayMs;
    return;
  }
  if (request->picture.empty()) {
    clipboardSetText(wide(request->snippet.text));
  } else {
    clipboardSetPicture(request->picture);
  }
  postNotice(
      L"Không quay lại đúng ô nhập. Nội dung đã chép vào clipboard; đặt con trỏ và nhấn Ctrl+V.");
}

void pendingPasteStep() {
  const uint64_t now = GetTickCount64();
  restoreStep(now);
  if (!pending.active) return;
  if (now - pending.created > kGiveUpAfterMs) {
    cancelPendingPaste();
    return;
  }
  const FocusRecord focus = captureFocus();
  if (!(focus == pending.target)) {
    cancelPendingPaste();
    return;
  }
  if (!acceptsComposition(pending.target) || shortcutModifierHeld() || shiftHeld() ||
      (pending.notBefore != 0 && now < pending.notBefore)) {
    return;
  }
  const bool textPart = !pending.textDone && !pending.text.empty();
  if (!textPart && !pending.partOnClipboard && pending.picture.empty()) {
    cancelPendingPaste();
    return;
  }
  // Clipboard history and clipboard managers read the clipboard after each
  // change; a Ctrl+V at that moment pastes nothing, after the code was erased.
  // So the content goes on now, and the paste on a tick that finds it free.
  // Text another program replaced meanwhile goes on again; a picture cannot:
  // its blocks belong to the clipboard now.
  if (!pending.partOnClipboard ||
      (textPart && GetClipboardSequenceNumber() != pending.clipboardSequence)) {
    // Saved right before the first write, so a copy made while the paste
    // waited is what comes back.
    const bool firstWrite = !pending.partOnClipboard && !pending.textDone;
    std::optional<std::wstring> saved;
    if (firstWrite) saved = textToSave();
    if (!(textPart ? clipboardSetText(pending.text) : clipboardSetPicture(pending.picture))) return;
    if (firstWrite) {
      pending.saved = std::move(saved);
      restore = {};  // an earlier paste's text is carried over, not restored under this one
      restoreText.clear();
    }
    pending.partOnClipboard = true;
    pending.clipboardSequence = GetClipboardSequenceNumber();
    pending.freeTicks = 0;
    return;
  }
  // Free on two ticks in a row: a listener slowed by a busy machine gets its
  // turn before the target reads the clipboard.
  if (!clipboardFree()) {
    pending.freeTicks = 0;
    return;
  }
  if (++pending.freeTicks < kFreeTicksBeforePaste) return;
  InputBatch batch;
  for (uint64_t i = 0; i < pending.eraseCount; ++i) {
    addKey(batch, VK_BACK, false);
    addKey(batch, VK_BACK, true);
  }
  pending.eraseCount = 0;
  addKey(batch, VK_CONTROL, false);
  addKey(batch, 'V', false);
  addKey(batch, 'V', true);
  addKey(batch, VK_CONTROL, true);
  const bool sent = sendBatch(batch);
  if (sent && textPart && !pending.picture.empty()) {
    pending.textDone = true;
    pending.partOnClipboard = false;
    pending.freeTicks = 0;
    pending.notBefore = now + kPictureDelayMs;
    return;
  }
  // The last part went out: the target reads the clipboard when it gets to it.
  if (sent && pending.saved) {
    restore = {true, now + kRestoreDelayMs, pending.clipboardSequence};
    restoreText = std::move(*pending.saved);
  }
  cancelPendingPaste();
}

void cancelPendingPaste() {
  if (!pending.active) return;
  pending = PendingPaste{};
}

bool pastePending() { return pending.active; }

}  // namespace quillmar
