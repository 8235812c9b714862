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

std::wstring_view wide(std::u16string_view s) {
  return {reinterpret_cast<const wchar_t*>(s.data()), s.size()};
}

uint64_t bits(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

HWND windowOf(uint64_t bits) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(bits)); }

WindowPair pairOf(const FocusRecord& r) { return {bits(r.foreground), bits(r.focus)}; }

FocusRecord recordOf(const WindowPair& p) { return {windowOf(p.foreground), windowOf(p.focus)}; }

void postStatus(std::wstring_view text) {
  HWND target = mainWindow.load();
  if (!target) return;
  auto owned = std::make_unique<std::wstring>(text);
  postPayload(target, 0, msgStatus, owned);
}

// The first write of a paste looked at what the clipboard held.
void keepSaved(PastePayload& pending, ClipboardWrite& write) {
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

void collectWrite(PasteState& state, ClipboardJobResult& r, uint64_t now) {
  const WriteResult step = onWriteResult(
      state.core, {r.paste, r.ok, r.write.saved, static_cast<uint32_t>(r.write.sequence), now});
  switch (step.step) {
    case WriteResultStep::ignore:
      return;
    case WriteResultStep::restoreFromResult:
      state.restoreText = std::move(r.write.savedText);
      return;
    case WriteResultStep::clipboardOnlyDone:
      state.pending = PastePayload{};
      if (r.ok) {
        postNotice(
            L"Không quay lại đúng ô nhập. Nội dung đã chép vào clipboard; đặt con trỏ và nhấn "
            L"Ctrl+V.");
      }
      return;
    case WriteResultStep::retry:
      if (state.pending.picture.empty()) state.pending.picture = std::move(r.picture);
      return;
    case WriteResultStep::written:
      if (step.keepSaved) keepSaved(state.pending, r.write);
      if (step.takeWaitingText) state.pending.saved = std::move(state.restoreText);
      return;
  }
}

// A finished job: its result moves the paste or the restore on.
void collect(PasteState& state, uint64_t now) {
  std::optional<ClipboardJobResult> r = takeClipboardJobResult();
  if (!r) return;
  switch (r->kind) {
    case ClipboardJobKind::write:
      collectWrite(state, *r, now);
      return;
    case ClipboardJobKind::checkFree:
      onFreeCheck(state.core, r->paste, r->ok);
      return;
    case ClipboardJobKind::putBack: {
      const bool finished =
          r->putBack == PutBackResult::done || r->putBack == PutBackResult::changed;
      switch (onPutBackResult(state.core, r->paste, finished, state.restoreText.holds())) {
        case PutBackStep::drop:
          state.restoreText.wipe();
          return;
        case PutBackStep::takeBack:
          state.restoreText = std::move(r->saved);
          return;
        case PutBackStep::discard:
          return;  // wiped with r
      }
      return;
    }
  }
}

void restoreStep(PasteState& state, uint64_t now) {
  switch (decideRestore(state.core, now, GetClipboardSequenceNumber(), state.restoreText.holds())) {
    case RestoreStep::wait:
      return;
    case RestoreStep::drop:
      state.restoreText.wipe();
      return;
    case RestoreStep::putBack: {
      ClipboardJob job;
      job.kind = ClipboardJobKind::putBack;
      job.paste = state.core.restorePaste;
      job.saved = std::move(state.restoreText);  // the one buffer travels, never copied
      job.ourSequence = state.core.restore.sequence;
      job.target = windowOf(state.core.restoreTarget);
      submitClipboardJob(std::move(job));
      return;
    }
  }
}

void submitWrite(PasteState& state, bool textPart) {
  ClipboardJob job;
  job.kind = ClipboardJobKind::write;
  job.paste = state.core.pending.id;
  if (textPart) {
    job.text = state.pending.text;
  } else {
    job.picture = std::move(state.pending.picture);
  }
  const WriteStart start =
      startWrite(state.core, currentHookSettings().restoreClipboard, GetClipboardSequenceNumber());
  job.save = start.save;
  if (start.dropWaiting) state.restoreText.wipe();
  submitClipboardJob(std::move(job));
}

void sendPasteKeys(PasteState& state, bool textPart, uint64_t now) {
  thread_local std::vector<OutKey> keys;
  keys.clear();
  pasteKeys(state.core, keys);
  InputBatch batch;
  for (const OutKey& key : keys) addOutKey(batch, key);
  const bool sent = sendBatch(batch);
  switch (afterPasteKeys(state.core, sent, textPart, !state.pending.picture.empty(),
                         state.pending.saved.holds(), now)) {
    case AfterKeys::pictureNext:
      return;
    case AfterKeys::finishedSaved:
      state.restoreText = std::move(state.pending.saved);
      [[fallthrough]];
    case AfterKeys::finished:
      state.pending = PastePayload{};
      return;
  }
}

PasteStepFacts gatherStepFacts(const PasteState& state, bool keysHeld, uint64_t now) {
  PasteStepFacts f;
  f.tick = now;
  f.keysHeld = keysHeld;
  f.hasText = !state.pending.text.empty();
  f.hasPicture = !state.pending.picture.empty();
  const PasteProgress& p = state.core.pending;
  if (p.clipboardOnly) return f;
  f.focus = pairOf(captureFocus());
  f.targetAccepts = f.focus == p.target && acceptsComposition(recordOf(p.target));
  f.sequence = GetClipboardSequenceNumber();
  return f;
}

}  // namespace

bool expandTrigger(std::u16string_view code) {
  std::optional<Snippet> found = findByTrigger(code);
  if (!found) return false;
  if (!templateAllowedIn(GetForegroundWindow(), *found)) return false;  // rules per application
  requestPaste(std::move(*found), code.size());
  return true;
}

void requestPaste(Snippet snippet, uint64_t eraseCount) {
  auto request = std::make_unique<PasteRequest>();
  request->snippet = std::move(snippet);
  const FocusRecord focus = captureFocus();
  request->targetWindow = focus.foreground;
  request->targetFocus = focus.focus;
  request->eraseCount = eraseCount;
  postPayload(mainWindow.load(), 0, msgExpandTemplate, request);
}

void pasteHotkeySlot(int32_t slot) {
  std::optional<Snippet> found = findByHotkey(slot);
  if (!found) return;
  if (!acceptsComposition(captureFocus())) return;
  if (!templateAllowedIn(GetForegroundWindow(), *found)) return;  // rules per application
  requestPaste(std::move(*found), 0);
}

void startPaste(PasteState& state, std::unique_ptr<PasteRequest> request, const FocusRecord& now) {
  if (!request) return;
  // Rules per application: the picker's choice is checked here, for its target.
  if (!templateAllowedIn(request->targetWindow, request->snippet)) return;
  cancelPaste(state);
  state.pending = PastePayload{};
  const WindowPair target{bits(request->targetWindow), bits(request->targetFocus)};
  const bool toTarget =
      beginPaste(state.core, target, pairOf(now), request->eraseCount, GetTickCount64());
  state.pending.text.assign(wide(request->snippet.text));
  state.pending.picture = std::move(request->picture);
  // Left on the clipboard by the clipboard thread, with a notice.
  if (!toTarget && !state.pending.picture.empty()) state.pending.text.clear();
}

void pasteStep(PasteState& state, bool keysHeld) {
  const uint64_t now = GetTickCount64();
  collect(state, now);
  if (!clipboardJobIdle()) return;  // one clipboard job at a time
  restoreStep(state, now);
  if (!state.core.pending.active || !clipboardJobIdle()) return;
  const PasteStepFacts facts = gatherStepFacts(state, keysHeld, now);
  const bool textPart = !state.core.pending.textDone && facts.hasText;
  switch (decidePasteStep(state.core, facts)) {
    case PasteStep::wait:
      return;
    case PasteStep::cancel:
      cancelPaste(state);
      return;
    case PasteStep::writeText:
      submitWrite(state, true);
      return;
    case PasteStep::writePicture:
      submitWrite(state, false);
      return;
    case PasteStep::checkFree: {
      ClipboardJob job;
      job.kind = ClipboardJobKind::checkFree;
      job.paste = state.core.pending.id;
      submitClipboardJob(std::move(job));
      return;
    }
    case PasteStep::sendKeys:
      sendPasteKeys(state, textPart, now);
      return;
  }
}

void cancelPaste(PasteState& state) {
  switch (endPaste(state.core, state.pending.saved.holds(), GetTickCount64())) {
    case PasteEnd::untouched:
      return;
    case PasteEnd::endedSaved:
      state.restoreText = std::move(state.pending.saved);
      [[fallthrough]];
    case PasteEnd::ended:
      state.pending = PastePayload{};
      return;
  }
}

}  // namespace quillmar
