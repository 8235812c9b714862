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
    // A spreadsheet-like cell: after each typed character it shows the rest of
    // the only remembered entry that starts with its text, selected, and it
    // answers no text or selection query from another program.
    {L"cell", 105, L"Cell"},
    // A grid that opens its cell editor (the next one, same behaviour as
    // "cell") on the first typed character and moves the focus there.
    {L"grid", 106, L"Grid"},
    {L"gridedit", 107, L"Grid cell"},
    // A UWP-like app: one window whose focus moves between two windowless
    // parts (kMsgHostedPart) with no Win32 focus event; the stand-in tells
    // each move by a focus-changed event. The edit shows the focused part's text.
    {L"hosted", 108, L"Hosted app"},
};

inline constexpr int kHostedId = 108;
// Hidden statics holding each part's text (parts 1 and 2).
inline constexpr int hostedPartMirrorId(int part) { return kHostedId + 200 * part; }

// The remembered entries of the suggesting cells.
inline constexpr const wchar_t* kCellEntries[] = {L"Oanh", L"Hair", L"Dau tay", L"tiepth"};

// The suggesting cells refuse queries from other programs; the controller
// reads their text from a hidden static at this id offset.
inline constexpr int kMirrorOffset = 200;

inline bool isSuggestingCell(int id) { return id == 105 || id == 107; }

inline int editIdByName(const wchar_t* name) {
  if (!name) return 0;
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
  kMsgSecondIme,               // wParam 1/0: act as a second input method (see the target); 1
  kMsgLayout,       // wParam language id: activate that keyboard layout; the HKL's low 32 bits
  kMsgLateTab,      // wParam ms: a Tab in "normal" is handled that late and moves the focus to
                    // "password"; 1
  kMsgAutoCorrect,  // wParam 1/0: "normal" turns a typed ":)" into one character; 1
  kMsgLimitText,    // wParam characters: EM_LIMITTEXT on "normal" (0: the default); 1
  kMsgHostedPart,   // wParam 1|2: that part of "hosted" gets the focus, without SetFocus; 1
};

}  // namespace quillmar::e2e
