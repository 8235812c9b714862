// Calls made to UI Automation for Wine, counted per calling process in named
// shared memory, so that a test can tell what one program costs the
// applications it inspects. Test support only.
#pragma once

#include <windows.h>

namespace quillmar {

// Calls that cross to the inspected process on Windows: getting an element
// and reading a current property.
struct UiaCallSlot {
  LONG pid;          // 0: free
  LONG calls;        // every such call
  LONG readings;     // of them, GetFocusedElement and GetFocusedElementBuildCache
  LONG focusEvents;  // focus-changed events handed to the process's handler
};

struct UiaCallTable {
  UiaCallSlot slots[32];
  // Every reading of the focused element waits this long before it looks, as
  // one across processes does while the application is busy (a Chromium tree
  // being built, a spreadsheet at work). Set by the tests; 0 at first.
  LONG readingDelayMs;
  // QueryPerformanceCounter when the last reading of the focused element
  // answered, for the time from a reading to what it causes.
  LONGLONG lastReadingQpc;
  // Non-zero: every reading of the focused element fails, as one of a hung
  // application or one that timed out does.
  LONG readingsFail;
};

inline constexpr wchar_t kUiaCallTableName[] = L"Local\\QuillmarWineUiaCalls";

}  // namespace quillmar
