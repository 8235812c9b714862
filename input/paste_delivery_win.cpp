#include "input/paste_delivery.h"

#include <memory>
#include <optional>
#include <string>

#include "input/clipboard.h"
#include "input/clipboard_restore.h"
#include "input/injection.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr uint64_t kFirstPasteDelayMs = 250;
constexpr uint64_t kPictureDelayMs = 600;
constexpr uint64_t kGiveUpAfterMs = 2500;
constexpr int kFreeTicksBeforePaste = 2;

// Only the text is put back: a picture or an empty clipboard before the paste
// leaves the pasted content there, as without the option.
std::optional<std::wstring> textToSave(const PasteState& state) {
  if (!optionRestoreClipboard.load()) return std::nullopt;
  if (keepsWaitingText(state.restore, GetClipboardSequenceNumber())) return state.restoreText;
  return clipboardText();
}

// Waits while a paste is under way: its first write takes over the text.
void restoreStep(PasteState& state, uint64_t now) {
  if (state.pending.active) return;
  switch (restoreAction(state.restore, now, GetClipboardSequenceNumber())) {
    case RestoreAction::wait:
      return;
    case RestoreAction::restore:
      if (!clipboardSetText(state.restoreText)) return;  // the target still reads: next tick
      break;
    case RestoreAction::drop:
      break;
  }
  state.restore = {};
  state.restoreText.clear();
}

std::wstring_view wide(std::u16string_view s) {
  return {reinterpret_cast<const wchar_t*>(s.data()), s.size()};
}

}  // namespace

bool expandTrigger(std::u16string_view code) {
  const std::optional<Snippet> found = findByTrigger(code);
  if (!found) return false;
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
  requestPaste(*found, 0);
}

void startPaste(PasteState& state, std::unique_ptr<PasteRequest> request, const FocusRecord& now) {
  if (!request) return;
  PendingPaste& pending = state.pending;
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

void pasteStep(PasteState& state, bool keysHeld) {
  PendingPaste& pending = state.pending;
  const uint64_t now = GetTickCount64();
  restoreStep(state, now);
  if (!pending.active) return;
  if (now - pending.created > kGiveUpAfterMs) {
    cancelPaste(state);
    return;
  }
  const FocusRecord focus = captureFocus();
  if (!(focus == pending.target)) {
    cancelPaste(state);
    return;
  }
  if (!acceptsComposition(pending.target) || keysHeld ||
      (pending.notBefore != 0 && now < pending.notBefore)) {
    return;
  }
  const bool textPart = !pending.textDone && !pending.text.empty();
  if (!textPart && !pending.partOnClipboard && pending.picture.empty()) {
    cancelPaste(state);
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
    if (firstWrite) saved = textToSave(state);
    if (!(textPart ? clipboardSetText(pending.text) : clipboardSetPicture(pending.picture))) return;
    if (firstWrite) {
      pending.saved = std::move(saved);
      state.restore = {};  // an earlier paste's text is carried over, not restored under this one
      state.restoreText.clear();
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
    state.restore = {true, now + kRestoreDelayMs, pending.clipboardSequence};
    state.restoreText = std::move(*pending.saved);
  }
  cancelPaste(state);
}

void cancelPaste(PasteState& state) {
  if (!state.pending.active) return;
  state.pending = PendingPaste{};
}

}  // namespace quillmar
