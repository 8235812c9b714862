#include "input/clipboard_worker.h"

#include <atomic>
#include <utility>

#include "state/shared_state.h"

namespace quillmar {
namespace {

// One slot: the hook thread writes the job while idle, the clipboard thread
// the result while running; the phase hands the slot over.
enum Phase : uint8_t { idle, submitted, running, finished };
std::atomic<uint8_t> phase{idle};
ClipboardJob job;
ClipboardJobResult result;

HANDLE wakeEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

// Busy with something since before our Ctrl+V (or hung): it may not have read
// the paste yet. Sent messages come before input, so an answer proves little;
// no answer proves the target is not there yet.
bool targetBusy(HWND target) {
  if (!target || !IsWindow(target)) return false;
  if (IsHungAppWindow(target)) return true;
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 150, &answer) ==
         0;
}

ClipboardJobResult run(ClipboardJob& j) {
  ClipboardJobResult r;
  r.kind = j.kind;
  r.paste = j.paste;
  switch (j.kind) {
    case ClipboardJobKind::write:
      r.write = clipboardWritePart(j.text.empty() ? nullptr : &j.text, &j.picture, j.save);
      r.ok = r.write.ok;
      r.picture = std::move(j.picture);
      break;
    case ClipboardJobKind::checkFree:
      r.ok = clipboardFree();
      break;
    case ClipboardJobKind::putBack:
      // A hung target has not read our Ctrl+V yet: what went back now would
      // be pasted into it when it wakes.
      if (targetBusy(j.target)) {
        r.putBack = PutBackResult::targetHung;
        r.saved = std::move(j.saved);
        break;
      }
      switch (clipboardPutBack(j.saved, j.ourSequence)) {
        case PutBack::done:
          r.putBack = PutBackResult::done;
          break;
        case PutBack::busy:
          r.putBack = PutBackResult::busy;
          break;
        case PutBack::changed:
          r.putBack = PutBackResult::changed;
          break;
      }
      r.ok = r.putBack == PutBackResult::done;
      // Gone back or never to: wiped now. Busy: back for the next try.
      if (r.putBack == PutBackResult::busy) r.saved = std::move(j.saved);
      j.saved.wipe();
      break;
  }
  return r;
}

}  // namespace

bool clipboardJobIdle() { return phase.load(std::memory_order_acquire) == idle; }

void submitClipboardJob(ClipboardJob next) {
  if (phase.load(std::memory_order_acquire) != idle) return;
  job = std::move(next);
  phase.store(submitted, std::memory_order_release);
  if (HANDLE event = wakeEvent()) SetEvent(event);
}

std::optional<ClipboardJobResult> takeClipboardJobResult() {
  if (phase.load(std::memory_order_acquire) != finished) return std::nullopt;
  ClipboardJobResult out = std::move(result);
  result = {};
  phase.store(idle, std::memory_order_release);
  return out;
}

void runClipboardThread() noexcept {
  while (runFlag.load()) {
    WaitForSingleObject(wakeEvent(), 500);
    if (phase.load(std::memory_order_acquire) != submitted) continue;
    phase.store(running, std::memory_order_release);
    try {
      result = run(job);
    } catch (...) {
      result = {};
      result.kind = job.kind;
      result.paste = job.paste;
    }
    job = {};
    phase.store(finished, std::memory_order_release);
  }
}

bool wakeClipboardThreadToEnd() {
  if (HANDLE event = wakeEvent()) SetEvent(event);
  return phase.load(std::memory_order_acquire) != running;
}

}  // namespace quillmar
