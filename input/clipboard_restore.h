// Putting the user's clipboard text back after a paste, kept free of Win32 so
// the decision runs anywhere. The hook thread saves the clipboard's text right
// before a paste first writes it and, once the paste's last Ctrl+V went out,
// arms a restore that its timer carries out or drops.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// A paste that ended early (a key, a click, a focus change, the time-out)
// after its content went on the clipboard: the saved text goes back at once,
// unless a Ctrl+V of it already went out, which the target reads late.
constexpr uint64_t restoreDueAfterEarlyEnd(uint64_t lastPasteKeysAt, uint64_t now) {
  return lastPasteKeysAt == 0 ? now : lastPasteKeysAt + kRestoreDelayMs;
}

// What the clipboard held before a paste, as far as a later restore goes.
enum class SavedClipboard : uint8_t {
  text,          // text only: it can go back
  empty,         // nothing to put back
  moreThanText,  // a range, a picture, files, formatted text: a text copy would lose it
  tooLarge,      // a text too large to hold a copy of
};

// Texts larger than this are not copied for a restore (2 MB of UTF-16).
inline constexpr std::size_t kRestoreMaxUnits = 1'000'000;

struct ClipboardFormat {
  uint32_t id = 0;
  std::wstring_view name;  // registered formats only
};

// The text formats and the locale that Windows adds to any text, and the
// formats that only keep content out of clipboard history, say nothing the
// text does not.
constexpr bool formatGoesWithText(const ClipboardFormat& f) {
  switch (f.id) {
    case 1:   // CF_TEXT
    case 7:   // CF_OEMTEXT
    case 13:  // CF_UNICODETEXT
    case 16:  // CF_LOCALE
      return true;
    default:
      break;
  }
  return f.name == L"CanIncludeInClipboardHistory" || f.name == L"CanUploadToCloudClipboard" ||
         f.name == L"ExcludeClipboardContentFromMonitorProcessing";
}

// The formats a copy carries to stay out of clipboard history (Win+V), off
// the cloud clipboard and away from monitors, as a password manager's copy
// does: a restore puts back exactly these, with their values, so the text
// never becomes visible to them by going back.
struct PrivateMarks {
  bool history = false;  // "CanIncludeInClipboardHistory"
  bool cloud = false;    // "CanUploadToCloudClipboard"
  bool monitor = false;  // "ExcludeClipboardContentFromMonitorProcessing"
  uint32_t historyValue = 0;
  uint32_t cloudValue = 0;

  bool operator==(const PrivateMarks&) const = default;
};

// Which marks are among `formats` (their values are read from the clipboard).
constexpr PrivateMarks privateMarksOf(std::span<const ClipboardFormat> formats) {
  PrivateMarks marks;
  for (const ClipboardFormat& f : formats) {
    if (f.name == L"CanIncludeInClipboardHistory") marks.history = true;
    if (f.name == L"CanUploadToCloudClipboard") marks.cloud = true;
    if (f.name == L"ExcludeClipboardContentFromMonitorProcessing") marks.monitor = true;
  }
  return marks;
}

constexpr SavedClipboard classifySavedClipboard(std::span<const ClipboardFormat> formats,
                                                bool hasText, std::size_t textUnits) {
  for (const ClipboardFormat& f : formats) {
    if (!formatGoesWithText(f)) return SavedClipboard::moreThanText;
  }
  if (!hasText) return SavedClipboard::empty;
  return textUnits > kRestoreMaxUnits ? SavedClipboard::tooLarge : SavedClipboard::text;
}

}  // namespace quillmar
