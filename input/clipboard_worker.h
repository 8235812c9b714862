// The clipboard work of pastes, on a thread of its own. Reading a clipboard
// whose owner renders late (a range copied in a spreadsheet), emptying one
// whose owner is slow to answer, or copying a huge text holds only this
// thread; the keyboard hook only hands over a job and collects its result on
// its timer, one job at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "input/clipboard.h"

namespace quillmar {

enum class ClipboardJobKind : uint8_t {
  write,      // the paste's text, or its picture, onto the clipboard
  checkFree,  // whether another program holds the clipboard open
  putBack,    // the saved text back, while the clipboard still holds our write
};

struct ClipboardJob {
  ClipboardJobKind kind = ClipboardJobKind::checkFree;
  uint64_t paste = 0;  // the paste it belongs to
  std::wstring text;   // write: the text (empty: the picture); putBack: the text
  ClipboardPicture picture;
  bool save = false;         // write: look at what the clipboard held first
  DWORD ourSequence = 0;     // putBack: the clipboard sequence number after our write
  HWND target = nullptr;     // putBack: nothing goes back while this window hangs
};

enum class PutBackResult : uint8_t { done, busy, changed, targetHung };

struct ClipboardJobResult {
  ClipboardJobKind kind = ClipboardJobKind::checkFree;
  uint64_t paste = 0;
  bool ok = false;
  ClipboardWrite write;       // write
  ClipboardPicture picture;   // write: the picture back when it could not be written
  PutBackResult putBack = PutBackResult::done;
};

// Hook thread. A job can be handed over only while none is under way.
bool clipboardJobIdle();
void submitClipboardJob(ClipboardJob job);
std::optional<ClipboardJobResult> takeClipboardJobResult();

// Body of the clipboard thread; ends once runFlag is cleared.
void runClipboardThread() noexcept;
// Wakes the thread so that it sees runFlag cleared; true when no job is under
// way (it can then be joined at once).
bool wakeClipboardThreadToEnd();

}  // namespace quillmar
