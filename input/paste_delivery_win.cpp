#include "input/paste_delivery.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "input/app_rule_gate.h"
#include "input/clipboard.h"
#include "input/clipboard_restore.h"
#include "input/clipboard_worker.h"
#include "input/injection.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

constexpr uint64_t kFirstPasteDelayMs = 250;
constexpr uint64_t kPictureDelayMs = 600;
constexpr uint64_t kGiveUpAfterMs = 2500;
constexpr int kFreeTicksBeforePaste = 2;

std::wstring_view wide(std::u16string_view s) {
  return {reinterpret_cast<const wchar_t*>(s.data()), s.size()};
}

void postStatus(std::wstring_view text) {
  HWND target = mainWindow.load();
  if (!target) return;
  auto owned = std::make_unique<std::wstring>(text);
  postPayload(target, 0, msgStatus, owned);
}

void armRestore(PasteState& state, uint64_t due, DWORD sequence, SavedText text, uint64_t paste,
                HWND target) {
  state.restore = {true, due, sequence};
  state.restoreText = std::move(text);
  state.restorePaste = paste;
  state.restoreTarget = target;
}

void dropRestore(PasteState& state) {
  state.restore = {};
  state.restoreText.wipe();
  state.restorePaste = 0;
  state.restoreTarget = nullptr;
}

// The first write of a paste looked at what the clipboard held.
void keepSaved(PendingPaste& pending, ClipboardWrite& write) {
  switch (write.saved) {
    case SavedClipboard::text:
      pending.saved = std::move(write.savedText);
      break;
    case SavedClipboard::empty:
      break;
    case SavedClipboard::moreThanText:
      postStatus(
          L"Không trả lại clipboard cũ sau lần dán này: nó chứa nhiều hơn chữ (bảng, ảnh "
          L"hoặc tệp).");
      break;
    case SavedClipboard::tooLarge:
      postStatus(L"Không trả lại clipboard cũ sau lần dán này: đoạn chữ trong đó quá lớn.");
      break;
  }
}

void finishClipboardOnly(PasteState& state, bool written) {
  state.pending = PendingPaste{};
  if (!written) return;
  postNotice(
      L"Không quay lại đúng ô nhập. Nội dung đã chép vào clipboard; đặt con trỏ và nhấn Ctrl+V.");
}

// A finished job: its result moves the paste or the restore on.
void collect(PasteState& state, uint64_t now) {
  std::optional<ClipboardJobResult> r = takeClipboardJobResult();
  if (!r) return;
  PendingPaste& pending = state.pending;
  const bool current = pending.active && r->paste == pending.id;
  switch (r->kind) {
    case ClipboardJobKind::write:
      if (!current) {
        // The paste ended while its content went on: the clipboard makes way
        // for the text it held, at once or after the Ctrl+V already sent.
        if (!r->ok) return;
        if (state.restore.armed) {
          // Its own saved text after a Ctrl+V, or an earlier paste's carried over.
          if (state.restorePaste != r->paste) state.restore.due = now;
          state.restore.sequence = r->write.sequence;
          state.restorePaste = r->paste;
        } else if (r->write.saved == SavedClipboard::text) {
          armRestore(state, now, r->write.sequence, std::move(r->write.savedText), r->paste,
                     nullptr);
        }
        return;
      }
      if (pending.clipboardOnly) {
        finishClipboardOnly(state, r->ok);
        return;
      }
      if (!r->ok) {
        if (pending.picture.empty()) pending.picture = std::move(r->picture);
        return;  // busy: the next tick tries again
      }
      if (!pending.written && r->write.saved != SavedClipboard::empty) keepSaved(pending, r->write);
      if (!pending.written && state.restore.armed) {
        // An earlier paste's text still waited: it is this paste's to put back now.
        pending.saved = std::move(state.restoreText);
        dropRestore(state);
      }
      pending.written = true;
      pending.partOnClipboard = true;
      pending.clipboardSequence = r->write.sequence;
      pending.freeTicks = 0;
      return;
    case ClipboardJobKind::checkFree:
      if (!current) return;
      pending.freeTicks = r->ok ? pending.freeTicks + 1 : 0;
      return;
    case ClipboardJobKind::putBack:
      if (r->putBack == PutBackResult::done || r->putBack == PutBackResult::changed) {
        dropRestore(state);
        return;
      }
      // Busy or a hung target: tried again until the restore is dropped, if
      // it is still the one that went out (else the text is wiped with r).
      if (state.restore.armed && state.restorePaste == r->paste && !state.restoreText.holds()) {
        state.restoreText = std::move(r->saved);
      }
      return;
  }
}

// Waits while a paste is under way: its first write takes over the text.
void restoreStep(PasteState& state, uint64_t now) {
  if (state.pending.active) return;
  switch (restoreAction(state.restore, now, GetClipboardSequenceNumber())) {
    case RestoreAction::wait:
      return;
    case RestoreAction::restore: {
      // No text to put back (it went with a put-back of an earlier paste):
      // an empty clipboard would be worse than the paste's content.
      if (!state.restoreText.holds()) {
        dropRestore(state);
        return;
      }
      ClipboardJob job;
      job.kind = ClipboardJobKind::putBack;
      job.paste = state.restorePaste;
      job.saved = std::move(state.restoreText);  // the one buffer travels, never copied
      job.ourSequence = state.restore.sequence;
      job.target = state.restoreTarget;
      submitClipboardJob(std::move(job));
      return;
    }
    case RestoreAction::drop:
      dropRestore(state);
      return;
  }
}

void submitWrite(PasteState& state, bool textPart) {
  PendingPaste& pending = state.pending;
  ClipboardJob job;
  job.kind = ClipboardJobKind::write;
  job.paste = pending.id;
  if (textPart) {
    job.text = pending.text;
  } else {
    job.picture = std::move(pending.picture);
  }
  // A paste saves once, right before its first write; an earlier paste's text
  // still waiting to go back is carried over instead (see collect).
  const bool carried = keepsWaitingText(state.restore, GetClipboardSequenceNumber());
  job.save = !pending.clipboardOnly && !pending.written && currentHookSettings().restoreClipboard &&
             !carried;
  if (!pending.written && !carried && state.restore.armed) dropRestore(state);
  submitClipboardJob(std::move(job));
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

void startPaste(PasteState& state, std::unique_ptr<PasteRequest> request, const FocusRecord& now) {
  if (!request) return;
  // Rules per application: the picker's choice is checked here, for its target.
  if (!templateAllowedIn(request->targetWindow, request->snippet)) return;
  PendingPaste& pending = state.pending;
  if (now.foreground == request->targetWindow && now.focus == request->targetFocus) {
    const uint64_t t = GetTickCount64();
    cancelPaste(state);
    pending = PendingPaste{};
    pending.active = true;
    pending.id = ++state.lastId;
    pending.target = {request->targetWindow, request->targetFocus};
    pending.text.assign(wide(request->snippet.text));
    pending.eraseCount = request->eraseCount;
    pending.created = t;
    pending.picture = std::move(request->picture);
    pending.notBefore = t + kFirstPasteDelayMs;
    return;
  }
  // Left on the clipboard by the clipboard thread, with a notice.
  cancelPaste(state);
  pending = PendingPaste{};
  pending.active = true;
  pending.id = ++state.lastId;
  pending.clipboardOnly = true;
  pending.created = GetTickCount64();
  pending.text.assign(wide(request->snippet.text));
  pending.picture = std::move(request->picture);
  if (!pending.picture.empty()) pending.text.clear();
}

void pasteStep(PasteState& state, bool keysHeld) {
  PendingPaste& pending = state.pending;
  const uint64_t now = GetTickCount64();
  collect(state, now);
  if (!clipboardJobIdle()) return;  // one clipboard job at a time
  restoreStep(state, now);
  if (!pending.active || !clipboardJobIdle()) return;
  if (pending.clipboardOnly) {
    submitWrite(state, !pending.text.empty());
    return;
  }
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
    pending.partOnClipboard = false;
    submitWrite(state, textPart);
    return;
  }
  // Free on two checks in a row: a listener slowed by a busy machine gets its
  // turn before the target reads the clipboard.
  if (pending.freeTicks < kFreeTicksBeforePaste) {
    ClipboardJob job;
    job.kind = ClipboardJobKind::checkFree;
    job.paste = pending.id;
    submitClipboardJob(std::move(job));
    return;
  }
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
  if (sent) pending.keysSentAt = now;
  if (sent && textPart && !pending.picture.empty()) {
    pending.textDone = true;
    pending.partOnClipboard = false;
    pending.freeTicks = 0;
    pending.notBefore = now + kPictureDelayMs;
    return;
  }
  // The last part went out: the target reads the clipboard when it gets to it.
  if (sent && pending.saved.holds()) {
    armRestore(state, now + kRestoreDelayMs, pending.clipboardSequence, std::move(pending.saved),
               pending.id, pending.target.foreground);
  }
  pending = PendingPaste{};
}

void cancelPaste(PasteState& state) {
  PendingPaste& pending = state.pending;
  if (!pending.active || pending.clipboardOnly) return;
  if (pending.saved.holds()) {
    // Back at once, or after a Ctrl+V that already went out was read. A write
    // still under way is caught up with in collect.
    armRestore(state, restoreDueAfterEarlyEnd(pending.keysSentAt, GetTickCount64()),
               pending.clipboardSequence, std::move(pending.saved), pending.id,
               pending.keysSentAt ? pending.target.foreground : nullptr);
  }
  pending = PendingPaste{};
}

}  // namespace quillmar
