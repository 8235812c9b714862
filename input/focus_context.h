// Where the caret is and whether the focused control may be typed into:
// the UI-inspection thread asks UI Automation when the focus may have moved
// (and regularly while the user is active) and publishes a small input-field
// state that the keyboard hook reads without any call of its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace quillmar {

struct FocusRecord {
  HWND foreground = nullptr;
  HWND focus = nullptr;  // focus window of the foreground thread
  bool operator==(const FocusRecord&) const = default;
};

// The UI-inspection thread runs while this is 1; cleared at exit.
inline std::atomic<uint8_t> runFlag{1};

FocusRecord captureFocus();

// Not a password edit, and a fresh (<= 750 ms), positive reading about this
// foreground window. Cheap: one class-name lookup and a few atomic reads.
bool acceptsComposition(const FocusRecord& record);

// The focus may have moved: composition waits for the next reading, which the
// inspection thread takes at once.
void markInputStateStale();

// WinEvent callback for EVENT_OBJECT_FOCUS (hook thread). Events of threads
// other than the foreground window's are ignored.
void CALLBACK focusEventCallback(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId,
                                 LONG childId, DWORD thread, DWORD time) noexcept;

// Hook thread, on focus events: when the foreground window is new and belongs
// to an elevated program while this one is not, tells the user once per run
// (msgNotice) that typing there cannot work.
void noticeIfForegroundElevated(HWND foreground);

// Test builds only: windows of `className` (a literal that outlives the
// program) count as elevated, every other window and this program as not.
void treatClassAsElevatedForTest(const wchar_t* className);

// Body of the UI-inspection thread.
void runInspectionThread() noexcept;

}  // namespace quillmar
