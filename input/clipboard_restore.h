// Putting the user's clipboard text back after a paste, kept free of Win32 so
// the decision runs anywhere. The hook thread saves the clipboard's text right
// before a paste first writes it and, once the paste's last Ctrl+V went out,
// arms a restore that its timer carries out or drops.
#pragma once

#include <cstdint>

namespace quillmar {

// The target reads the clipboard only when it gets to our Ctrl+V: a chat or
// browser window busy with the text it just received takes hundreds of ms
// (the picture already waits 600 ms after the text for that reason). Going
// back earlier would paste the old text; 1.5 s is well past that and still
// short enough that the customer's text leaves the clipboard soon.
inline constexpr uint64_t kRestoreDelayMs = 1500;
// A target still reading holds the clipboard open; the restore is tried on
// each tick this long after it is due, then dropped.
inline constexpr uint64_t kRestoreTryForMs = 1000;

struct ClipboardRestore {
  bool armed = false;     // saved text waits to go back
  uint64_t due = 0;       // GetTickCount64 from which it may go back
  uint32_t sequence = 0;  // clipboard sequence number right after our last write
};

enum class RestoreAction {
  wait,     // not due yet, or nothing armed
  restore,  // put the saved text back now (a busy clipboard: wait for the next tick)
  drop,     // never: the user copied something since, or the clipboard stayed busy
};

// `sequence` is the clipboard sequence number now.
constexpr RestoreAction restoreAction(const ClipboardRestore& r, uint64_t now, uint32_t sequence) {
  if (!r.armed) return RestoreAction::wait;
  // Anything written since our paste is the user's (or another program's): keep it.
  if (sequence != r.sequence) return RestoreAction::drop;
  if (now < r.due) return RestoreAction::wait;
  if (now - r.due > kRestoreTryForMs) return RestoreAction::drop;
  return RestoreAction::restore;
}

// A paste set up while an earlier one still waits to restore: the clipboard
// holds the earlier paste's content, so the text to save is the one the
// earlier paste saved, as long as nobody copied anything since.
constexpr bool keepsWaitingText(const ClipboardRestore& waiting, uint32_t sequence) {
  return waiting.armed && waiting.sequence == sequence;
}

}  // namespace quillmar
