// The paste's steps, free of any platform call, like the key path: the Win32
// side gathers the facts (the tick, the focus, the clipboard's sequence
// number, a clipboard job's result), keeps the payloads (the template's text,
// its picture, the saved clipboard text, which only ever move) and carries out
// the step decided here.
#pragma once

#include <cstdint>
#include <vector>

#include "input/clipboard_restore.h"
#include "input/hook_core.h"

namespace quillmar {

inline constexpr uint64_t kFirstPasteDelayMs = 250;
inline constexpr uint64_t kPictureDelayMs = 600;
inline constexpr uint64_t kGiveUpAfterMs = 2500;
inline constexpr int kFreeTicksBeforePaste = 2;

// A paste on its way into the target.
struct PasteProgress {
  bool active = false;
  uint64_t id = 0;
  // The focus was elsewhere when the content came back: it is only left on
  // the clipboard, with a notice.
  bool clipboardOnly = false;
  WindowPair target;
  uint64_t eraseCount = 0;  // typed trigger characters (";" included) to delete first
  uint64_t created = 0;
  bool textDone = false;
  uint64_t notBefore = 0;
  bool written = false;  // a part of this paste went on the clipboard
  // The current part is on the clipboard; its Ctrl+V goes on a later tick.
  bool partOnClipboard = false;
  uint32_t clipboardSequence = 0;  // the clipboard's sequence number after the write
  int freeTicks = 0;               // checks in a row that found the clipboard free since
  uint64_t keysSentAt = 0;         // the last Ctrl+V of this paste
};

// The pending paste and the restore of the clipboard text saved before an
// earlier one. Owned by the hook thread.
struct PasteCore {
  PasteProgress pending;
  uint64_t lastId = 0;
  ClipboardRestore restore;    // when the saved text goes back
  uint64_t restorePaste = 0;   // the paste whose write it waits to replace
  uint64_t restoreTarget = 0;  // nothing goes back while this window hangs (0: none)
};

// A new paste: aimed at `target`, the focus when it was asked for; `now` is
// the focus as the content comes back. False: it only goes on the clipboard.
// The caller ended any earlier paste first (endPaste).
bool beginPaste(PasteCore& c, const WindowPair& target, const WindowPair& now, uint64_t eraseCount,
                uint64_t tick);

enum class PasteEnd : uint8_t {
  untouched,   // nothing under way, or a clipboard-only paste that finishes on its own
  ended,       // the paste's payloads are dropped
  endedSaved,  // the same; its saved text moves to the restore armed here
};
// A key, a click, a focus change, the time-out: the paste ends here.
PasteEnd endPaste(PasteCore& c, bool holdsSaved, uint64_t tick);

// The restore is disarmed; the caller wipes the saved text it kept.
void dropRestore(PasteCore& c);

// A write job finished.
struct WriteResultFacts {
  uint64_t paste = 0;
  bool ok = false;
  SavedClipboard saved = SavedClipboard::empty;
  uint32_t sequence = 0;
  uint64_t tick = 0;
};
enum class WriteResultStep : uint8_t {
  ignore,
  restoreFromResult,  // the write's saved text becomes the restore's (armed here)
  clipboardOnlyDone,  // the paste is over (a notice when the write went through)
  retry,              // busy: the picture comes back to the paste, the next tick tries again
  written,
};
struct WriteResult {
  WriteResultStep step = WriteResultStep::ignore;
  bool keepSaved = false;        // written: the write's saved text is the paste's
  bool takeWaitingText = false;  // written, after keepSaved: the waiting restore's text is
};
WriteResult onWriteResult(PasteCore& c, const WriteResultFacts& f);

void onFreeCheck(PasteCore& c, uint64_t paste, bool free);

enum class PutBackStep : uint8_t {
  drop,      // it went back or was replaced meanwhile: the restore is over
  takeBack,  // busy or hung: the text comes back for another try
  discard,   // not the restore that went out: the returned text is wiped
};
// `finished`: done or changed; `holdsText`: the restore holds a text now.
PutBackStep onPutBackResult(PasteCore& c, uint64_t paste, bool finished, bool holdsText);

// Before the paste's own step, while no paste is under way.
enum class RestoreStep : uint8_t { wait, putBack, drop };
RestoreStep decideRestore(PasteCore& c, uint64_t tick, uint32_t sequence, bool holdsText);

struct PasteStepFacts {
  uint64_t tick = 0;
  WindowPair focus;            // now
  bool targetAccepts = false;  // a positive verdict about the target
  bool keysHeld = false;       // the user holds Shift, Ctrl, Alt or Windows
  uint32_t sequence = 0;       // the clipboard's sequence number now
  bool hasText = false;        // the paste's text is not empty
  bool hasPicture = false;     // the paste still holds its picture
};
enum class PasteStep : uint8_t {
  wait,
  cancel,        // endPaste
  writeText,     // the text onto the clipboard (startWrite first)
  writePicture,  // the picture onto the clipboard (startWrite first)
  checkFree,
  sendKeys,  // pasteKeys, then afterPasteKeys
};
// An active paste's step, once no clipboard job is under way.
PasteStep decidePasteStep(PasteCore& c, const PasteStepFacts& f);

struct WriteStart {
  bool save = false;         // the job looks at what the clipboard held first
  bool dropWaiting = false;  // the waiting restore was dropped: its text is wiped
};
// A paste saves once, right before its first write; an earlier paste's text
// still waiting to go back is carried over instead (onWriteResult).
WriteStart startWrite(PasteCore& c, bool restoreOption, uint32_t sequence);

// The Backspaces over the typed code, then Ctrl+V: one batch.
void pasteKeys(PasteCore& c, std::vector<OutKey>& keys);

enum class AfterKeys : uint8_t {
  pictureNext,   // the text went: the picture follows on a later tick
  finished,      // the paste is over; its payloads are dropped
  finishedSaved  // the same; its saved text moves to the restore armed here
};
AfterKeys afterPasteKeys(PasteCore& c, bool sent, bool textPart, bool hasPicture, bool holdsSaved,
                         uint64_t tick);

}  // namespace quillmar
