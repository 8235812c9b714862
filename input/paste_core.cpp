#include "input/paste_core.h"

namespace quillmar {
namespace {

constexpr uint16_t kBackspace = 0x08;
constexpr uint16_t kControl = 0x11;

void armRestore(PasteCore& c, uint64_t due, uint32_t sequence, uint64_t paste, uint64_t target) {
  c.restore = {true, due, sequence};
  c.restorePaste = paste;
  c.restoreTarget = target;
}

void addKey(std::vector<OutKey>& keys, uint16_t vk, bool up) {
  keys.push_back({vk, 0, 0, up, false});
}

}  // namespace

bool beginPaste(PasteCore& c, const WindowPair& target, const WindowPair& now, uint64_t eraseCount,
                uint64_t tick) {
  PasteProgress& p = c.pending;
  p = PasteProgress{};
  p.active = true;
  p.id = ++c.lastId;
  p.created = tick;
  if (!(now == target)) {
    p.clipboardOnly = true;
    return false;
  }
  p.target = target;
  p.eraseCount = eraseCount;
  p.notBefore = tick + kFirstPasteDelayMs;
  return true;
}

PasteEnd endPaste(PasteCore& c, bool holdsSaved, uint64_t tick) {
  PasteProgress& p = c.pending;
  if (!p.active || p.clipboardOnly) return PasteEnd::untouched;
  PasteEnd end = PasteEnd::ended;
  if (holdsSaved) {
    // Back at once, or after a Ctrl+V that already went out was read. A write
    // still under way is caught up with in onWriteResult.
    armRestore(c, restoreDueAfterEarlyEnd(p.keysSentAt, tick), p.clipboardSequence, p.id,
               p.keysSentAt ? p.target.foreground : 0);
    end = PasteEnd::endedSaved;
  }
  p = PasteProgress{};
  return end;
}

void dropRestore(PasteCore& c) {
  c.restore = {};
  c.restorePaste = 0;
  c.restoreTarget = 0;
}

WriteResult onWriteResult(PasteCore& c, const WriteResultFacts& f) {
  PasteProgress& p = c.pending;
  if (!p.active || f.paste != p.id) {
    // The paste ended while its content went on: the clipboard makes way for
    // the text it held, at once or after the Ctrl+V already sent.
    if (!f.ok) return {};
    if (c.restore.armed) {
      // Its own saved text after a Ctrl+V, or an earlier paste's carried over.
      if (c.restorePaste != f.paste) c.restore.due = f.tick;
      c.restore.sequence = f.sequence;
      c.restorePaste = f.paste;
      return {};
    }
    if (f.saved != SavedClipboard::text) return {};
    armRestore(c, f.tick, f.sequence, f.paste, 0);
    return {WriteResultStep::restoreFromResult};
  }
  if (p.clipboardOnly) {
    p = PasteProgress{};
    return {WriteResultStep::clipboardOnlyDone};
  }
  if (!f.ok) return {WriteResultStep::retry};
  WriteResult r{WriteResultStep::written};
  r.keepSaved = !p.written && f.saved != SavedClipboard::empty;
  if (!p.written && c.restore.armed) {
    // An earlier paste's text still waited: it is this paste's to put back now.
    r.takeWaitingText = true;
    dropRestore(c);
  }
  p.written = true;
  p.partOnClipboard = true;
  p.clipboardSequence = f.sequence;
  p.freeTicks = 0;
  return r;
}

void onFreeCheck(PasteCore& c, uint64_t paste, bool free) {
  if (!c.pending.active || paste != c.pending.id) return;
  c.pending.freeTicks = free ? c.pending.freeTicks + 1 : 0;
}

PutBackStep onPutBackResult(PasteCore& c, uint64_t paste, bool finished, bool holdsText) {
  if (finished) {
    dropRestore(c);
    return PutBackStep::drop;
  }
  // Busy or a hung target: tried again until the restore is dropped, if it
  // is still the one that went out.
  if (c.restore.armed && c.restorePaste == paste && !holdsText) return PutBackStep::takeBack;
  return PutBackStep::discard;
}

RestoreStep decideRestore(PasteCore& c, uint64_t tick, uint32_t sequence, bool holdsText) {
  if (c.pending.active) return RestoreStep::wait;  // its first write takes over the text
  switch (restoreAction(c.restore, tick, sequence)) {
    case RestoreAction::wait:
      return RestoreStep::wait;
    case RestoreAction::restore:
      // No text to put back (it went with a put-back of an earlier paste):
      // an empty clipboard would be worse than the paste's content.
      if (holdsText) return RestoreStep::putBack;
      dropRestore(c);
      return RestoreStep::drop;
    case RestoreAction::drop:
      dropRestore(c);
      return RestoreStep::drop;
  }
  return RestoreStep::wait;
}

PasteStep decidePasteStep(PasteCore& c, const PasteStepFacts& f) {
  PasteProgress& p = c.pending;
  if (!p.active) return PasteStep::wait;
  if (p.clipboardOnly) return f.hasText ? PasteStep::writeText : PasteStep::writePicture;
  if (f.tick - p.created > kGiveUpAfterMs || !(f.focus == p.target)) return PasteStep::cancel;
  if (!f.targetAccepts || f.keysHeld || (p.notBefore != 0 && f.tick < p.notBefore)) {
    return PasteStep::wait;
  }
  const bool textPart = !p.textDone && f.hasText;
  if (!textPart && !p.partOnClipboard && !f.hasPicture) return PasteStep::cancel;
  // Clipboard history and clipboard managers read the clipboard after each
  // change; a Ctrl+V at that moment pastes nothing, after the code was erased.
  // So the content goes on now, and the paste on a tick that finds it free.
  // Text another program replaced meanwhile goes on again; a picture cannot:
  // its blocks belong to the clipboard now.
  if (!p.partOnClipboard || (textPart && f.sequence != p.clipboardSequence)) {
    p.partOnClipboard = false;
    return textPart ? PasteStep::writeText : PasteStep::writePicture;
  }
  // Free on two checks in a row: a listener slowed by a busy machine gets its
  // turn before the target reads the clipboard.
  if (p.freeTicks < kFreeTicksBeforePaste) return PasteStep::checkFree;
  return PasteStep::sendKeys;
}

WriteStart startWrite(PasteCore& c, bool restoreOption, uint32_t sequence) {
  const PasteProgress& p = c.pending;
  const bool carried = keepsWaitingText(c.restore, sequence);
  WriteStart w;
  w.save = !p.clipboardOnly && !p.written && restoreOption && !carried;
  if (!p.written && !carried && c.restore.armed) {
    dropRestore(c);
    w.dropWaiting = true;
  }
  return w;
}

void pasteKeys(PasteCore& c, std::vector<OutKey>& keys) {
  for (uint64_t i = 0; i < c.pending.eraseCount; ++i) {
    addKey(keys, kBackspace, false);
    addKey(keys, kBackspace, true);
  }
  c.pending.eraseCount = 0;
  addKey(keys, kControl, false);
  addKey(keys, 'V', false);
  addKey(keys, 'V', true);
  addKey(keys, kControl, true);
}

AfterKeys afterPasteKeys(PasteCore& c, bool sent, bool textPart, bool hasPicture, bool holdsSaved,
                         uint64_t tick) {
  PasteProgress& p = c.pending;
  if (sent) p.keysSentAt = tick;
  if (sent && textPart && hasPicture) {
    p.textDone = true;
    p.partOnClipboard = false;
    p.freeTicks = 0;
    p.notBefore = tick + kPictureDelayMs;
    return AfterKeys::pictureNext;
  }
  // The last part went out: the target reads the clipboard when it gets to it.
  AfterKeys after = AfterKeys::finished;
  if (sent && holdsSaved) {
    armRestore(c, tick + kRestoreDelayMs, p.clipboardSequence, p.id, p.target.foreground);
    after = AfterKeys::finishedSaved;
  }
  p = PasteProgress{};
  return after;
}

}  // namespace quillmar
