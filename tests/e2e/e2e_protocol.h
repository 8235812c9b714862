// What the end-to-end target window and its controller share: names, control
// ids and private messages. Test code only.
#pragma once

#include <windows.h>

namespace quillmar::e2e {

inline constexpr wchar_t kTargetClass[] = L"QuillmarE2ETarget";
inline constexpr wchar_t kTargetTitle[] = L"Quillmar E2E Target";

// Each edit is preceded by a static label (id + 100) whose text is the edit's
// accessible name for the UI Automation stand-in.
struct EditInfo {
  const wchar_t* name;  // used on the command lines of both programs
  int id;
  const wchar_t* label;
};
inline constexpr EditInfo kEdits[] = {
    {L"normal", 101, L"Text"},
    {L"password", 102, L"Password"},
    {L"address", 103, L"Address and search bar"},
    {L"memo", 104, L"Notes"},
};

inline int editIdByName(const wchar_t* name) {
  for (const EditInfo& e : kEdits)
    if (lstrcmpW(e.name, name) == 0) return e.id;
  return 0;
}

// Sent by the controller to the target's top-level window; results in the
// return value.
enum : UINT {
  kMsgFocus = WM_APP + 0x100,  // wParam edit id: foreground + SetFocus; 1
  kMsgClear,                   // wParam edit id: empty text, paste count 0; 1
  kMsgPastes,                  // wParam edit id: WM_PASTE messages seen
  kMsgProbeArm,                // install the timing hook (after the input method); 1
  kMsgProbeDump,               // write the timing records to the probe file; count
  kMsgSlowPaste,               // wParam ms: each edit waits that long before it reads a paste; 1
};

}  // namespace quillmar::e2e
