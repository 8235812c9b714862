// Calls made to UI Automation for Wine, counted per calling process in named
// shared memory, so that a test can tell what one program costs the
// applications it inspects. Test support only.
#pragma once

#include <windows.h>

namespace quillmar {

// Calls that cross to the inspected process on Windows: getting an element
// and reading a current property.
struct UiaCallSlot {
  LONG pid;       // 0: free
  LONG calls;     // every such call
  LONG readings;  // of them, GetFocusedElement and GetFocusedElementBuildCache
};

struct UiaCallTable {
  UiaCallSlot slots[32];
};

inline constexpr wchar_t kUiaCallTableName[] = L"Local\\QuillmarWineUiaCalls";

}  // namespace quillmar
