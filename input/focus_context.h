// Where the caret is and whether the focused control may be typed into: the
// UI-inspection thread asks UI Automation when something asked for a reading
// (a focus event, a click, Enter, Tab, another foreground window) and
// publishes a small input-field state that the keyboard hook reads without
// any call of its own. Nothing is read while the user types in one field.
#pragma once

#include <windows.h>

#include "input/composition_verdict.h"

namespace quillmar {

struct FocusRecord {
  HWND foreground = nullptr;
  HWND focus = nullptr;  // focus window of the foreground thread
  bool operator==(const FocusRecord&) const = default;
};

FocusRecord captureFocus();

struct FieldCheck {
  FieldVerdict verdict = FieldVerdict::no;
  bool guardSelection = false;  // corrections first replace a selected suggestion
};

// The published verdict about the record's foreground window; a classic
// password edit is "no" at once. Cheap: one class-name lookup and a few
// atomic reads. A verdict about another window than the one in front is
// pending, and wakes the inspection thread.
FieldCheck checkField(const FocusRecord& record);

// The focus window the published reading named, and its element's runtime
// id hash when that reading answers the latest request about the record's
// foreground window (0 otherwise).
struct PublishedFocus {
  uint32_t window = 0;
  uint64_t element = 0;
};
PublishedFocus publishedFocus(const FocusRecord& record);

// A positive verdict: pastes and hotkeys wait for one.
bool acceptsComposition(const FocusRecord& record);

// The focused control may have changed: the verdict is pending until the
// inspection thread, woken at once, answered this request.
void requestReading();
// The same after a Tab, Enter or click, with the focus window then: the
// application may move its focus only later, and the reading gives it time to.
void requestReadingAfterInput(HWND focusAtInput);

// Body of the UI-inspection thread.
void runInspectionThread() noexcept;

// Hook thread, on focus events: when the foreground window is new and belongs
// to an elevated program while this one is not, tells the user once per run
// (msgNotice) that typing there cannot work.
void noticeIfForegroundElevated(HWND foreground);

// Test builds only: windows of `className` (a literal that outlives the
// program) count as elevated, every other window and this program as not.
void treatClassAsElevatedForTest(const wchar_t* className);

}  // namespace quillmar
